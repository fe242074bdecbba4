// Agreement of reading pairs: which relations two readings of different
// words may hold, recorded in element 14 of both.
#include "lang/sentence_search.h"

#include "lang/stress.h"

namespace lang {

namespace {

// Part-of-speech classes are containment tests of the code in a list.
bool within(std::string_view code, std::string_view list) {
  // This is a substring test. For example, "n." is found inside "numn.", so nominal accepts "n.",
  // "numn." and "pron." but not "num.". An empty code is refused, because the empty string would
  // match every list.
  return !code.empty() && list.find(code) != std::string_view::npos;
}

bool nominal(const Reading& r) { return within(r[kPart], "numn.pron."); }
bool adjectival(const Reading& r) { return within(r[kPart], "a.part."); }
// "part." passes both verbal and adjectival, so a participle reaches the rules that ask for
// either.
bool verbal(const Reading& r) { return within(r[kPart], "v.ger.part."); }
bool adverbial(const Reading& r) { return within(r[kPart], "ad.prt."); }
bool is(const Reading& r, std::string_view part) { return r[kPart] == part; }
bool predicative(const Reading& r) { return r[kFunction].find("предик."_ru) != std::string::npos; }

// One of the blank-separated words of a list.
bool oneOf(std::string_view word, std::string_view list) {
  for (size_t p = 0; p < list.size();) {
    size_t e = list.find(' ', p);
    if (e == std::string_view::npos) e = list.size();
    // Doubled blanks give empty pieces, and these never match because the word is never empty
    // here.
    if (!word.empty() && list.substr(p, e - p) == word) return true;
    p = e + 1;
  }
  return false;
}

// The pronoun forms that also stand for a genitive possessor.
bool possessivePronoun(const Reading& r) { return oneOf(r[kForm], "его ее их"_ru); }

// A lemma with every stressed vowel written plain.
std::string plain(std::string_view s) {
  // Works on single bytes, so each stressed vowel must be a one-byte code for isStressed and
  // plainVowel to map it.
  std::string out(s);
  for (char& c : out)
    if (isStressed(static_cast<uchar>(c))) c = static_cast<char>(plainVowel(static_cast<uchar>(c)));
  return out;
}

// An adjectival reading agreeing with a nominal one.
bool attributeAgrees(const Reading& adj, const Reading& noun) {
  // The adjective's number must occur inside the noun's. For example, "s" or "p" fits the "sp"
  // that conjPoss gives, while an empty adjective number never fits. Gender is skipped for a
  // plural adjective or a noun with no gender, and animacy is skipped when the adjective has none.
  return noun[kCase] == adj[kCase] && within(adj[kNumber], noun[kNumber]) &&
         (adj[kNumber] == "p" || adj[kGender] == noun[kGender] || noun[kGender].empty()) &&
         (adj[kAnimacy].empty() || adj[kAnimacy] == noun[kAnimacy]);
}

// The test is one-sided: only an empty first value accepts any second value.
bool compatible(const std::string& a, const std::string& b) { return a.empty() || a == b; }

// An asterisk after the case: the reading lost a subject or object role.
void markLostRole(Reading& r) {
  // Adds at most one asterisk. object() and strongWeak treat a case that holds one as no longer
  // open.
  if (r[kCase].find('*') == std::string::npos) r[kCase] += "*";
}

}  // namespace

bool SentenceSearch::agree(int w1, int r1, int w2, int r2) {
  // Once a conjunction has been seen, a pair that coordinates across at least one word is recorded
  // as conj/coord by checkConj. It answers false so that the search for w1 goes on.
  if (conjSeen_ && w2 - w1 > 1 && checkConj(w1, r1, w2, r2, true)) return false;
  if (!everyWordHosted_) {
    // Adjectives that found no noun stand for one.
    auto unattached = [&](int w, int r) {
      const Reading& x = at(w, r);
      if (!adjectival(x) || x[kCase] == "S" || x[kCase] == "C") return false;
      for (const Reading& other : words_[w])
        if (hasRelation(other[kRelations], "attr")) return false;
      return true;
    };
    if (unattached(w1, r1)) at(w1, r1)[kPart] = "n.";
    else if (unattached(w2, r2)) at(w2, r2)[kPart] = "n.";
  }
  const Reading& a = at(w1, r1);
  const Reading& b = at(w2, r2);
  if (is(a, "conj.") || is(b, "conj.")) {
    // A conjunction on either side relates to nothing here. It turns possessives off for the rest
    // of this scan and enables the coordination test above for later pairs.
    conjSeen_ = true;
    possAllowed_ = false;
    return false;
  }
  if (adverbial(a)) {
    // record answers strict_, so the comma expression makes "neg" answer true whatever the pass.
    // The negated word's search therefore stops at its first partner.
    if (a[kLemma] == "не"_ru) return record("neg", w2, r2, w1, r1), true;
    if (verbal(b)) record("adv", w2, r2, w1, r1);
    return false;
  }
  if (adjectival(a)) return agreeAdjectival(w1, r1, w2, r2);
  if (is(a, "prep.")) return agreePreposition(w1, r1, w2, r2);
  if (is(a, "v.")) return agreeVerb(w1, r1, w2, r2);
  // A numeral takes a plural nominal of the same case. Its animacy and gender must be empty or
  // equal to the nominal's.
  if (is(a, "num.")) {
    if (nominal(b) && compatible(a[kAnimacy], b[kAnimacy]) && compatible(a[kGender], b[kGender]) &&
        b[kNumber] == "p" && a[kCase] == b[kCase])
      return record("num", w2, r2, w1, r1);
    return false;
  }
  if (nominal(a)) return agreeNominal(w1, r1, w2, r2);
  return false;
}

bool SentenceSearch::agreeAdjectival(int w1, int r1, int w2, int r2) {
  const Reading& a = at(w1, r1);
  const Reading& b = at(w2, r2);
  std::string_view form = a[kForm];
  // A form starting with "по-" becomes an adverb of a verb when it ends in "ки", or when it is
  // neuter singular in case "D".
  if (form.starts_with("по-"_ru) && verbal(b) &&
      (form.ends_with("ки"_ru) || (a[kCase] == "D" && a[kNumber] == "s" && a[kGender] == "n")))
    return record("adv", w2, r2, w1, r1);
  if (a[kCase] == "C" && verbal(b)) return record("adv", w2, r2, w1, r1);
  // Case "S": a neuter reading is an adverb of a verb. Otherwise the reading is "pred" of a
  // nominative nominal: a singular noun needs the adjective's gender (or has none), and a plural
  // noun needs a gender-less adjective.
  if (a[kCase] == "S") {
    if (a[kGender] == "n" && verbal(b)) return record("adv", w2, r2, w1, r1);
    if (nominal(b) && b[kCase] == "N") {
      if (b[kNumber] == "s" && !a[kGender].empty() && (b[kGender] == a[kGender] || b[kGender].empty()))
        return record("pred", w2, r2, w1, r1);
      if (b[kNumber] == "p" && a[kGender].empty()) return record("pred", w2, r2, w1, r1);
    }
  }
  if (nominal(b)) {
    // A participle marked "t" takes a nominal in any case other than "N", "L" or empty as "obj"
    // plus the case. For example, case "A" gives "objA", which then goes through strongWeak. The
    // answer is ignored, so the attr test below still runs.
    if (is(a, "part.") && b[kCase] != "N" && b[kCase] != "L" && !b[kCase].empty() && objAllowed_ &&
        a[kTransitivity] == "t")
      record("obj" + b[kCase], w1, r1, w2, r2);
    // A pronoun accepts only adjectival readings whose function holds "мп".
    if (is(b, "pron.") && at(w1, r1)[kFunction].find("мп"_ru) == std::string::npos) return false;
    if (attributeAgrees(at(w1, r1), at(w2, r2))) return record("attr", w2, r2, w1, r1);
    return false;
  }
  // A participle next to a preposition heads an "advpr" relation, and the scan continues.
  if (is(b, "prep.") && is(a, "part.")) record("advpr", w1, r1, w2, r2);
  return false;
}

bool SentenceSearch::agreePreposition(int w1, int r1, int w2, int r2) {
  const Reading& a = at(w1, r1);
  const Reading& b = at(w2, r2);
  if (nominal(b) && b[kCase] != "N") {
    // prepAllowed_ is turned off by a later preposition (see below). The next nominal is then left
    // to that preposition, and once its last reading is passed, the following nominals may be
    // taken again.
    if (!prepAllowed_) {
      if (lastReading(w2, r2)) prepAllowed_ = true;
      return false;
    }
    // A genitive-possessor pronoun form, or a nominal already in a "prep" relation either way, is
    // not taken.
    if (possessivePronoun(b) || hasRelation(b[kRelations], "prep")) return false;
    // Only nominals after the preposition are ever recorded.
    bool takes = w1 < w2;
    std::vector<Relation> own = relations(a[kRelations]);
    if (takes && hasRelation(a[kRelations], "prep")) {
      // A second noun only as another reading of the noun it took, or after
      // an adjective that already hangs on it.
      const Relation* forWord = nullptr;
      // Entries are 1-based, so w2 + 1 names word w2. The last entry for that word decides, and a
      // second reading is taken only when that entry is the preposition's own "prep".
      for (const Relation& r : own)
        if (r.word == w2 + 1) forWord = &r;
      if (forWord) {
        takes = forWord->name == "prep";
      } else {
        // With no entry for this word, a second noun is taken only when the word of the list's
        // last entry has an adjectival reading of a case other than "S" or "C".
        takes = false;
        if (!own.empty())
          for (const Reading& x : words_[own.back().word - 1])
            if (adjectival(x) && x[kCase] != "S" && x[kCase] != "C") takes = true;
      }
    }
    if (takes) record("prep", w1, r1, w2, r2);
    // Always false: a preposition never ends its own search, so it may take several nominals.
    return false;
  }
  if (is(b, "v.")) {
    record("advpr", w2, r2, w1, r1);
    return false;
  }
  if (is(b, "prep.")) prepAllowed_ = false;
  return false;
}

std::optional<bool> SentenceSearch::subject(int verbW, int verbR, int nounW, int nounR) {
  const Reading& v = at(verbW, verbR);
  const Reading& n = at(nounW, nounR);
  // The verb's number must occur inside the noun's. For example, verb "p" with noun "sp" passes,
  // while an empty verb number fails.
  if (n[kCase] != "N" || !within(v[kNumber], n[kNumber])) return std::nullopt;
  const std::string& person = v[kPerson];
  bool fits;
  // Person checks by lemma. Nouns listed as first or second person need person "1" or "2" (or
  // none). Otherwise a verb with a gender must match the noun's gender, and a verb without one
  // needs person "3" or none.
  if (oneOf(n[kLemma], "я мы"_ru)) fits = person.empty() || person == "1";
  else if (oneOf(n[kLemma], "ты вы"_ru)) fits = person.empty() || person == "2";
  else if (!v[kGender].empty()) fits = v[kGender] == n[kGender];
  else fits = person.empty() || person == "3";
  if (!fits) return std::nullopt;
  // record turns "subj" into "subjS" or "subjW" and may still refuse it.
  return record("subj", verbW, verbR, nounW, nounR);
}

std::optional<bool> SentenceSearch::object(int verbW, int verbR, int nounW, int nounR, bool answerFalse) {
  const Reading& v = at(verbW, verbR);
  const Reading& n = at(nounW, nounR);
  const std::string& c = n[kCase];
  bool transitive = v[kTransitivity] == "t";
  std::string name;
  // Case "A" needs a transitive verb. A genitive needs the noun to be free of "poss", "prep" and
  // "num" entries, and also either a transitive verb or a relaxed pass.
  if (c == "A") {
    if (transitive) name = "objA";
  } else if (c == "G") {
    if (!hasRelation(n[kRelations], "poss") && !hasRelation(n[kRelations], "prep") &&
        !hasRelation(n[kRelations], "num") && (transitive || !strict_))
      name = "objG";
  } else if (!c.empty() && c != "L" && c != "N" && c.find('*') == std::string::npos && !predicative(v)) {
    name = "obj" + c;
  }
  if (name.empty()) return std::nullopt;
  bool answer = record(name, verbW, verbR, nounW, nounR);
  // The verb-side caller passes true so that a verb keeps looking past its object. The noun-side
  // caller passes false and gets record's answer.
  return answerFalse ? false : answer;
}

bool SentenceSearch::agreeVerb(int w1, int r1, int w2, int r2) {
  const Reading& a = at(w1, r1);
  const Reading& b = at(w2, r2);
  // An infinitive depends on the verb, with record's answer.
  if (is(b, "v.") && b[kMood] == "inf.") return record("inf", w1, r1, w2, r2);
  if (is(b, "prep.")) {
    record("advpr", w1, r1, w2, r2);
    return false;
  }
  // A predicative verb relates only by "cop". A lemma holding "есть" takes a nominative nominal
  // with no subject entry yet, and the implicit copula "/есть/" also takes a verb.
  if (predicative(a)) {
    if (a[kLemma].find("есть"_ru) != std::string::npos) {
      if (nominal(b) && b[kCase] == "N" && !hasRelation(b[kRelations], "subjS") &&
          !hasRelation(b[kRelations], "subjW"))
        return record("cop", w1, r1, w2, r2);
      if (is(b, "v.") && a[kLemma] == "/есть/"_ru) return record("cop", w1, r1, w2, r2);
    }
    return false;
  }
  if (!objAllowed_ || !nominal(b)) return false;
  // The subject is tried first. A nominative noun that fails it then fails the object test as
  // well, since that test rejects "N".
  if (std::optional<bool> s = subject(w1, r1, w2, r2)) return *s;
  return object(w1, r1, w2, r2, true).value_or(false);
}

bool SentenceSearch::agreeNominal(int w1, int r1, int w2, int r2) {
  const Reading& a = at(w1, r1);
  const Reading& b = at(w2, r2);
  // While possessives are allowed, any noun B goes to the possessive rules. A genitive
  // possessor-pronoun form goes there in every case.
  if ((possAllowed_ && is(b, "n.")) || (possessivePronoun(b) && b[kCase] == "G"))
    return agreePossessive(w1, r1, w2, r2);
  if (is(b, "prep.")) {
    // A nominal that already depends on a preposition ends its search at the next preposition.
    // Otherwise possessives stop past it.
    if (hasRelation(a[kRelations], "prep")) return true;
    possAllowed_ = false;
    return false;
  }
  if (adjectival(b)) {
    if (is(a, "pron.") && b[kFunction].find("мп"_ru) == std::string::npos) return false;
    // Noun-to-adjective "attr" is recorded only after strict_ is relaxed. In the strict pass,
    // adjectives find their noun from their own side.
    if (!strict_ && attributeAgrees(b, a)) return record("attr", w1, r1, w2, r2);
    return false;
  }
  if (!is(b, "v.")) return false;
  // Turned off only after the verb word's last reading, so every reading of that word sees the
  // same flag.
  if (lastReading(w2, r2)) possAllowed_ = false;
  if (a[kCase] == "N") {
    if (predicative(b) && b[kLemma].find("есть"_ru) != std::string::npos) {
      // A nominative takes a copula only once: a nominal that already has a "cop" entry is
      // refused.
      if (!hasRelation(a[kRelations], "cop")) return record("cop", w2, r2, w1, r1);
      return false;
    }
    return subject(w2, r2, w1, r1).value_or(false);
  }
  if (!objAllowed_) return false;
  return object(w2, r2, w1, r1, false).value_or(false);
}

bool SentenceSearch::agreePossessive(int w1, int r1, int w2, int r2) {
  const Reading& a = at(w1, r1);
  const Reading& b = at(w2, r2);
  bool aPronoun = possessivePronoun(a), bPronoun = possessivePronoun(b);
  static constexpr std::string_view kPersonal = "я ты мы вы кто что"_ru;
  bool answer = false;
  auto dependentPrep = [](const Reading& x) { return hasRelation(x[kRelations], "prep", Side::Dependent); };
  // A genitive A whose lemma is not listed in kPersonal becomes the possessor of B. In the strict
  // pass this is refused when a non-pronoun A precedes a non-genitive B. It is also refused when A
  // already has a "prep" entry and B is not genitive.
  if (a[kCase] == "G" && !oneOf(a[kLemma], kPersonal)) {
    bool refused = !aPronoun && ((strict_ && w1 < w2 && b[kCase] != "G") ||
                                 (b[kCase] != "G" && hasRelation(a[kRelations], "prep")));
    // Also refused when B depends on a preposition, unless A comes after B.
    if (!refused && (is(a, "n.") || aPronoun) && (!dependentPrep(b) || w1 > w2)) {
      record("poss", w2, r2, w1, r1);
      // Two genitives each record "poss" of the other, and the tree building chooses between them.
      if (b[kCase] == "G" && !oneOf(b[kLemma], kPersonal)) record("poss", w1, r1, w2, r2);
    }
  } else if (b[kCase] == "G") {
    if (a[kCase] != "G" && hasRelation(b[kRelations], "prep")) return false;
    static constexpr std::string_view kFewNumerals = "два три четыре оба полтора"_ru;
    if (is(a, "numn.") && is(b, "n.") && compatible(a[kAnimacy], b[kAnimacy]) &&
        compatible(a[kGender], b[kGender])) {
      // Stress marks are removed before the lemma is looked up. Lemmas listed in kFewNumerals take
      // a singular genitive noun and all others take a plural one. For example, "три" with a
      // singular genitive noun records "num".
      bool few = oneOf(plain(a[kLemma]), kFewNumerals);
      if ((few && b[kNumber] == "s") || (!few && b[kNumber] == "p")) answer = record("num", w1, r1, w2, r2);
    } else if ((is(a, "n.") || (aPronoun && a[kCase] == "G")) && (!dependentPrep(a) || w2 > w1)) {
      record("poss", w1, r1, w2, r2);
    }
  }
  // Possessives stop after the last readings of both words, unless B is a possessor-pronoun form.
  if (lastReading(w1, r1) && lastReading(w2, r2) && !bPronoun) possAllowed_ = false;
  // Only "num" can answer true here. Recorded "poss" relations leave the answer false.
  return answer;
}

bool SentenceSearch::checkConj(int w1, int r1, int w2, int r2, bool record) {
  const Reading& a = at(w1, r1);
  const Reading& b = at(w2, r2);
  auto pair = [&](std::string_view x, std::string_view y) {
    return (is(a, x) && is(b, y)) || (is(a, y) && is(b, x));
  };
  // Differing parts fail, except the pairs numn./n. and part./a. A failure also turns objects off
  // for the rest of the current word's scan.
  if (a[kPart] != b[kPart] && !pair("numn.", "n.") && !pair("part.", "a.")) {
    objAllowed_ = false;
    return false;
  }
  bool bothVerbs = is(a, "v.") && is(b, "v.");
  int lo = std::min(w1, w2), hi = std::max(w1, w2);
  int conj = -1, conjReading = -1;
  bool blocked = false;
  // The rightmost conjunction word between the two is kept, with its first conjunction reading. A
  // verb between them blocks the pair unless both are verbs, and so does a preposition while
  // prepBlocksCoord_ holds.
  for (int w = lo + 1; w < hi; ++w) {
    for (int r = 0; r < static_cast<int>(words_[w].size()); ++r) {
      const Reading& x = at(w, r);
      if (is(x, "conj.") && conj != w) conj = w, conjReading = r;
      if (is(x, "v.") || (is(x, "prep.") && prepBlocksCoord_)) blocked = true;
    }
  }
  if (conj < 0 || (blocked && !bothVerbs)) return false;
  bool agrees = false;
  if (adverbial(a) || is(a, "prep.")) {
    // Adverbs and prepositions need the conjunction directly before B.
    agrees = conj == w2 - 1;
  } else if (nominal(a)) {
    agrees = a[kCase] == b[kCase];
    // The numbers are widened as soon as the cases match, even when record is false.
    if (agrees && record) conjPoss(w1, r1, w2, r2);
  } else if (adjectival(a)) {
    agrees = a[kCase] == b[kCase] && a[kNumber] == b[kNumber] && a[kGender] == b[kGender] &&
             a[kAnimacy] == b[kAnimacy];
  } else if (verbal(a)) {
    agrees = a[kNumber] == b[kNumber] && a[kPerson] == b[kPerson] && a[kGender] == b[kGender];
  }
  if (!agrees) return false;
  if (record) {
    // this-> is needed because the parameter record hides the member function.
    this->record("conj", w1, r1, conj, conjReading);
    this->record("coord", conj, conjReading, w2, r2);
  }
  return true;
}

void SentenceSearch::conjPoss(int w1, int r1, int w2, int r2) {
  // "s" becomes "sp" and anything else becomes "p". A second call therefore narrows "sp" to "p".
  for (Reading* x : {&at(w1, r1), &at(w2, r2)}) (*x)[kNumber] = (*x)[kNumber] == "s" ? "sp" : "p";
  possAllowed_ = false;
}

void SentenceSearch::delFunc(int headW, int headR, const std::string& name) {
  // Each "name" head entry points, 1-based, at a dependent. That dependent loses its matching
  // entry and gets its case marked, and then the head drops all of these entries.
  for (const Relation& r : relations(at(headW, headR)[kRelations])) {
    if (!r.head || r.name != name) continue;
    Reading& dep = at(r.word - 1, r.reading - 1);
    removeRelations(dep[kRelations], [&](const Relation& x) {
      return !x.head && x.name == name && x.word == headW + 1 && x.reading == headR + 1;
    });
    markLostRole(dep);
  }
  removeRelations(at(headW, headR)[kRelations], [&](const Relation& x) { return x.head && x.name == name; });
}

bool SentenceSearch::strongWeak(std::string& name, int headW, int headR, int depW, int depR) {
  std::string_view c = name == "subj" ? "N" : "A";
  bool strong = true;
  // Strong only when every reading of the dependent word has case c or an asterisk. For example,
  // noun readings "N" and "A" make a subject weak.
  for (const Reading& x : words_[depW])
    if (x[kCase] != c && x[kCase].find('*') == std::string::npos) strong = false;
  std::string weakName = name + "W", strongName = name + "S";
  name = strong ? strongName : weakName;
  const std::string& headList = at(headW, headR)[kRelations];
  if (!strong) {
    // name has already been renamed at this point. As a result, "objW" is refused whenever the
    // head holds "objS" and no conjunction has been seen, while "subjW" is refused under those
    // conditions only while verbSeen_ holds.
    bool refuse = hasRelation(headList, strongName, Side::Head) && !conjSeen_ && (name != "subjW" || verbSeen_);
    if (refuse) markLostRole(at(depW, depR));
    return !refuse;
  }
  // A strong relation removes the weak ones of the same head, unless a conjunction has been seen.
  if (!conjSeen_) delFunc(headW, headR, weakName);
  return true;
}

bool SentenceSearch::record(std::string name, int headW, int headR, int depW, int depR) {
  if ((name == "subj" || name == "objA") && !strongWeak(name, headW, headR, depW, depR)) return false;
  Reading& head = at(headW, headR);
  Reading& dep = at(depW, depR);
  // Both readings get an entry: the head points at the dependent and the dependent at the head,
  // each number made 1-based. addRelation ignores repeats, so recording twice is harmless.
  addRelation(head[kRelations], {name, true, dep[kForm], depW + 1, depR + 1});
  addRelation(dep[kRelations], {name, false, head[kForm], headW + 1, headR + 1});
  // "attr" with a "numn." reading on either side answers false. Every other relation answers
  // strict_, so in the strict pass it ends w1's search, while relaxed passes keep scanning.
  if (name == "attr" && (is(head, "numn.") || is(dep, "numn."))) return false;
  if (name == "poss" && lastReading(headW, headR) && lastReading(depW, depR)) possAllowed_ = false;
  return strict_;
}

}  // namespace lang
