/*
 * Holds fixed word lists for the declension and comparative rules and answers lookups on them.
 * Each stem list holds two blank-separated lists that line up word for word, a stem beside its
 * source form (клоч beside клок). Lookups search for " word ", so the searched lists begin and end
 * with a blank. The set of paradigm-confirmed forms is built once, on the first call that needs
 * it.
 */
#include "lang/declension_lists.h"

#include <string>

namespace lang {

namespace stem_lists {
const StemAlternation kPluralsInYa{"plurals in \"ья\" (masculine stems first, then neuter)",
    "зуб луб кол стул копыл ком клин струп брус собрат брат лист лоскут прут клоч суч крюч обод повод полоз колос муж княз девер зят друз сынов кумов шур дяд грозд дерев помел сил шил крыл дон звен колен полен пер"_ru,
    "зуб луб кол стул копыл ком клин струп брус собрат брат лист лоскут прут клок сук крюк обод повод полоз колос муж князь деверь зять друг сын кум шурин дядя гроздь дерево помело сило шило крыло дно звено колено полено перо"_ru};
const StemAlternation kDativePlural{"\"ам\", \"ами\", \"ах\"",
    "цвет хозяев детк кур церкв небес чудес древес суд оч уш бесенят чертенят щенят щенятк"_ru,
    "цветок хозяин ребеночек курица церковь небо чудо древо судно око ухо бесенок чертенок щенок щеночек"_ru};
const StemAlternation kSoftDativePlural{"\"ям\", \"ями\", \"ях\", \"и\", \"ей\"",
    "сосед черт дет люд полудн уш оч зор колен дитят полузабыть забыть детк щенятк"_ru,
    "сосед черт ребенок человек полдень ухо око заря колено дитя полузабытье забытье ребеночек щеночек"_ru};
const StemAlternation kNominativePluralA{"\"а\"",
    "господ христ хозяев небес чудес древес бесенят чертенят щенят"_ru,
    "господь христос хозяин небо чудо древо бесенок чертенок щенок"_ru};
const StemAlternation kGenitivePluralOv{"\"ов\"",
    "цвет хозя суд"_ru,
    "цветок хозяин судно"_ru};
const StemAlternation kInstrumentalPluralMi{"\"ьми\"",
    "дет люд звер лошад двер"_ru,
    "ребенок человек зверь лошадь дверь"_ru};
const StemAlternation kInstrumentalSingular{"\"ом\", \"ем\", \"у\"",
    "господ христ полудн полым"_ru,
    "господь христос полдень полымя"_ru};
const StemAlternation kNominativePluralY{"\"ы\"",
    "цвет бар болгар татар хазар кур"_ru,
    "цветок барин болгарин татарин хазарин курица"_ru};
const StemAlternation kZeroEnding{"zero ending",
    "небес чудес древес деток кур плеч веч щеняток мал солон достоин недостоин"_ru,
    "небо чудо древо ребеночек курица плечо вече щеночек маленький соленый достойный недостойный"_ru};
}  // namespace stem_lists

namespace {

// The leading and trailing blanks let the first and last words match as " word ".
constexpr LegacyView kOrdinaryWords = " то что чем тому тем теми том той тою самого самому самом самой самое самою сей сем сею нашей мой моем моя мою нем ком кому три пять семью сорок сорока многих многими немногих немногими матери ничья ничьей ничью ничьи ничьих ничьим ничьими перед передам "_ru;

// Each pair maps an irregular comparative to its positive; горький appears twice, for горче and
// горше.
constexpr ComparativePair kComparatives[] = {
    {"дольше"_ru, "долгий"_ru},
    {"ловчее"_ru, "ловкий"_ru},
    {"гаже"_ru, "гадкий"_ru},
    {"глаже"_ru, "гладкий"_ru},
    {"слаще"_ru, "сладкий"_ru},
    {"реже"_ru, "редкий"_ru},
    {"жиже"_ru, "жидкий"_ru},
    {"дальше"_ru, "далекий"_ru},
    {"ближе"_ru, "близкий"_ru},
    {"ниже"_ru, "низкий"_ru},
    {"мерзее"_ru, "мерзкий"_ru},
    {"уже"_ru, "узкий"_ru},
    {"дичее"_ru, "дикий"_ru},
    {"бойчее"_ru, "бойкий"_ru},
    {"вальче"_ru, "валкий"_ru},
    {"жальче"_ru, "жалкий"_ru},
    {"мельче"_ru, "мелкий"_ru},
    {"кольче"_ru, "колкий"_ru},
    {"гульче"_ru, "гулкий"_ru},
    {"мыльче"_ru, "мылкий"_ru},
    {"пыльче"_ru, "пылкий"_ru},
    {"тоньше"_ru, "тонкий"_ru},
    {"глубже"_ru, "глубокий"_ru},
    {"шире"_ru, "широкий"_ru},
    {"выше"_ru, "высокий"_ru},
    {"площе"_ru, "плоский"_ru},
    {"короче"_ru, "короткий"_ru},
    {"меньше"_ru, "маленький"_ru},
    {"горче"_ru, "горький"_ru},
    {"горше"_ru, "горький"_ru},
    {"лучше"_ru, "хороший"_ru},
    {"моложе"_ru, "молодой"_ru},
    {"хуже"_ru, "плохой"_ru},
    {"проще"_ru, "простой"_ru},
    {"гуще"_ru, "густой"_ru},
    {"круче"_ru, "крутой"_ru},
    {"больше"_ru, "большой"_ru},
    {"дешевле"_ru, "дешевый"_ru},
    {"тверже"_ru, "твердый"_ru},
    {"солонее"_ru, "соленый"_ru},
    {"богаче"_ru, "богатый"_ru},
    {"чаще"_ru, "частый"_ru},
    {"чище"_ru, "чистый"_ru},
    {"толще"_ru, "толстый"_ru},
};

bool inBlankList(LegacyView list, LegacyView word) {
  if (word.empty()) return false;
  // An empty word answers false before any search. Any other word must stand between blanks, so
  // "то" does not match inside "тому".
  return list.find(" " + LegacyText(word) + " ") != LegacyView::npos;
}

// " form form ... " of every source form named above.
const LegacyText& paradigmConfirmedForms() {
  // Built once as a function-local static: an opening blank, then every source form of every stem
  // list, every positive of the comparatives and two further forms, each followed by a blank.
  static const LegacyText text = [] {
    LegacyText t = " ";
    for (const StemAlternation& s : stemAlternations()) {
      t += s.source;
      t += ' ';
    }
    for (const ComparativePair& c : kComparatives) {
      t += c.positive;
      t += ' ';
    }
    t += "рожок сапожок "_ru;
    return t;
  }();
  return text;
}

}  // namespace

std::span<const StemAlternation> stemAlternations() {
  static const StemAlternation all[] = {
      stem_lists::kPluralsInYa,
      stem_lists::kDativePlural,
      stem_lists::kSoftDativePlural,
      stem_lists::kNominativePluralA,
      stem_lists::kGenitivePluralOv,
      stem_lists::kInstrumentalPluralMi,
      stem_lists::kInstrumentalSingular,
      stem_lists::kNominativePluralY,
      stem_lists::kZeroEnding,
  };
  return all;
}

std::span<const ComparativePair> irregularComparatives() { return kComparatives; }

bool isOrdinaryWord(LegacyView form) { return inBlankList(kOrdinaryWords, form); }

std::optional<LegacyView> positiveOfComparative(LegacyView form) {
  // Two passes, first the form as given and then with one leading "по" removed, so "побольше"
  // finds "больше" and answers "большой"; a second "по" is never stripped.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ComparativePair& c : kComparatives)
      if (c.comparative == form) return c.positive;
    if (!form.starts_with("по"_ru)) break;
    form.remove_prefix(2);
  }
  return std::nullopt;
}

bool isConfirmedThroughParadigm(LegacyView sourceForm) { return inBlankList(paradigmConfirmedForms(), sourceForm); }

// Builds the paradigm-confirmed set now, so the first lookup does not have to.
void prepareDeclensionLists() { paradigmConfirmedForms(); }

}  // namespace lang
