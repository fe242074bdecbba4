/*
 * Holds the inflected forms of irregular pronouns, numerals and a few nouns and adjectives as one
 * searchable text and finds the line of a given form. The singleton joins the table lines into
 * stressed_, passes that through removePrimaryStress into plain_, and maps each token of plain_ to
 * the offset of the blank before its first occurrence. lookup turns such an offset into the form's
 * codes, its line in both texts, the line's class tag and its first form. All of these are views
 * into the singleton's strings.
 */
#include "lang/irregular_table.h"

#include "lang/stress_conversions.h"

namespace lang {

namespace {

// Stressed vowels are written with a combining acute accent (U+0301).
constexpr LegacyView kLines[] = {
    "мп Nsm,Asim э́тот Nsn,Asn э́то Gsm,Gsn,Asam э́того Dsm,Dsn э́тому Ism,Isn,Dp э́тим Lsm,Lsn э́том Nsf э́та Gsf,Dsf,Isf,Lsf э́той Asf э́ту Isf э́тою Np,Api э́ти Gp,Apa,Lp э́тих Ip э́тими"_ru,
    "мп Nsm,Asim то́т Nsn,Asn то́ Gsm,Gsn,Asam того́ Dsm,Dsn тому́ Ism,Isn,Dp те́м Lsm,Lsn то́м Nsf та́ Gsf,Dsf,Isf,Lsf то́й Asf ту Isf то́ю Np,Api те́ Gp,Apa,Lp те́х Ip те́ми"_ru,
    "п Nsm,Asim оди́н Nsn,Asn одно́ Gsm,Gsn,Asam одного́ Dsm,Dsn одному́ Ism,Isn,Dp одни́м Lsm,Lsn одно́м Nsf одна́ Gsf,Dsf,Isf,Lsf одно́й Asf одну́ Isf одно́ю Np,Api одни́ Gp,Apa,Lp одни́х Ip одни́ми"_ru,
    "мп Nsm,Asim са́м Nsn,Asn само́ Gsm,Gsn,Asam самого́ Dsm,Dsn самому́ Ism,Isn,Dp сами́м Lsm,Lsn само́м Nsf сама́ Gsf,Dsf,Isf,Lsf само́й Asf саму́ Asf самое́ Isf самою́ Np,Api са́ми Gp,Apa,Lp сами́х Ip сами́ми"_ru,
    "мп Nsm,Asim,Gsf,Dsf,Isf,Lsf се́й Nsn,Asn сие́ Nsn,Asn се́ Gsm,Gsn,Asam сего́ Dsm,Dsn сему́ Ism,Isn,Dp си́м Lsm,Lsn се́м Nsf сия́ Asf сию́ Isf се́ю Np,Api сии́ Gp,Apa,Lp си́х Ip си́ми"_ru,
    "мп Nsm,Asim ве́сь Nsn,Asn,Np,Api все́ Gsm,Gsn,Asam всего́ Dsm,Dsn всему́ Ism,Isn,Dp все́м Lsm,Lsn всём Nsf вся́ Gsf,Dsf,Isf,Lsf все́й Asf всю́ Isf все́ю Gp,Apa,Lp все́х Ip все́ми"_ru,
    "мп Nsm,Asim на́ш Nsn,Asn на́ше Gsm,Gsn,Asam на́шего Dsm,Dsn на́шему Ism,Isn,Dp на́шим Lsm,Lsn на́шем Nsf на́ша Gsf,Dsf,Isf,Lsf на́шей Asf на́шу Isf на́шею Np,Api на́ши Gp,Apa,Lp на́ших Ip на́шими"_ru,
    "мп Nsm,Asim ва́ш Nsn,Asn ва́ше Gsm,Gsn,Asam ва́шего Dsm,Dsn ва́шему Ism,Isn,Dp ва́шим Lsm,Lsn ва́шем Nsf ва́ша Gsf,Dsf,Isf,Lsf ва́шей Asf ва́шу Isf ва́шею Np,Api ва́ши Gp,Apa,Lp ва́ших Ip ва́шими"_ru,
    "мп Nsm,Asim ко́й Nsn,Asn ко́е Gsm,Gsn,Asam ко́его Dsm,Dsn ко́ему Ism,Isn,Dp ко́им Lsm,Lsn ко́ем Nsf ко́я Gsf,Dsf,Isf,Lsf ко́ей Asf ко́ю Isf ко́ею Np,Api ко́и Gp,Apa,Lp ко́их Ip ко́ими"_ru,
    "мп Nsm,Asim мо́й Nsn,Asn моё Gsm,Gsn,Asam моего́ Dsm,Dsn моему́ Ism,Isn,Dp мои́м Lsm,Lsn моём Nsf моя́ Gsf,Dsf,Isf,Lsf мое́й Asf мою́ Isf мое́ю Np,Api мои́ Gp,Apa,Lp мои́х Ip мои́ми"_ru,
    "мп Nsm,Asim тво́й Nsn,Asn твоё Gsm,Gsn,Asam твоего́ Dsm,Dsn твоему́ Ism,Isn,Dp твои́м Lsm,Lsn твоём Nsf твоя́ Gsf,Dsf,Isf,Lsf твое́й Asf твою́ Isf твое́ю Np,Api твои́ Gp,Apa,Lp твои́х Ip твои́ми"_ru,
    "мп Nsm,Asim сво́й Nsn,Asn своё Gsm,Gsn,Asam своего́ Dsm,Dsn своему́ Ism,Isn,Dp свои́м Lsm,Lsn своём Nsf своя́ Gsf,Dsf,Isf,Lsf свое́й Asf свою́ Isf свое́ю Np,Api свои́ Gp,Apa,Lp свои́х Ip свои́ми"_ru,
    "мп Nsm,Asim че́й Nsn,Asn чьё Gsm,Gsn,Asam чьего́ Dsm,Dsn чьему́ Ism,Isn,Dp чьи́м Lsm,Lsn чьём Nsf чья́ Gsf,Dsf,Isf,Lsf чье́й Asf чью́ Isf чье́ю Np,Api чьи́ Gp,Apa,Lp чьи́х Ip чьи́ми"_ru,
    "мп Nsm,Asim ниче́й Nsn,Asn ничьё Gsm,Gsn,Asam ничьего́ Dsm,Dsn ничьему́ Ism,Isn,Dp ничьи́м Lsm,Lsn ничьём Nsf ничья Gsf,Dsf,Isf,Lsf ничье́й Asf ничью́ Isf ничье́ю Np,Api ничьи́ Gp,Apa,Lp ничьи́х Ip ничьи́ми"_ru,
    "мп Nsm,Asim не́кий Nsn,Asn не́кое Gsm,Gsn,Asam не́коего Dsm,Dsn не́коему Ism,Isn,Dp не́ким Ism,Isn,Dp не́коим Lsm,Lsn не́коем Nsf не́кая Gsf,Dsf,Isf,Lsf не́кой Gsf,Dsf,Isf,Lsf не́коей Asf не́кую Isf не́кою Isf не́коею Np,Api не́кие Gp,Apa,Lp не́ких Gp,Apa,Lp не́коих Ip не́кими Ip не́коими"_ru,
    "мс Ns я́ Gs,As меня́ Ds,Ls мне́ Is мно́й Is мно́ю"_ru,
    "мс Ns ты́ Gs,As тебя́ Ds,Ls тебе́ Is тобо́й Is тобо́ю"_ru,
    "мс Gs,As себя́ Ns - Ds,Ls себе́ Is собо́й Is собо́ю"_ru,
    "мс Np мы́ Gp,Ap,Lp на́с Dp на́м Ip на́ми"_ru,
    "мс Np вы́ Gp,Ap,Lp ва́с Dp ва́м Ip ва́ми"_ru,
    "мс Nsm о́н Nsn оно́ Nsf она́ Gsm,Gsn,Asm,Asn его́ Gsm,Gsn,Asm,Asn него́ Gsf,Asf её Gsf,Asf неё Dsm,Dsn ему́ Dsm,Dsn нему́ Dsf,Isf е́й Dsf,Lsf не́й Ism,Isn,Dp и́м Ism,Isn,Dp ни́м Isf е́ю Isf не́ю Lsm,Lsn нём Np они́ Ap,Gp и́х Ap,Gp,Lp ни́х Ip и́ми Ip ни́ми"_ru,
    "мс Ns кто́ Gs,As кого́ Ds кому́ Is ке́м Ls ко́м"_ru,
    "мс Ns,As что́ Gs чего́ Ds чему́ Is че́м Ls чём"_ru,
    "мс Ns никто́ Gs,As никого́ Ds никому́ Is нике́м"_ru,
    "мс Ns,As ничто́ Gs ничего́ Ds ничему́ Is ниче́м"_ru,
    "мс Gs,As не́кого Ns - Ds не́кому Is не́кем"_ru,
    "мс Gs не́чего Ns - Ds не́чему Is не́чем"_ru,
    "мс Ns не́кто"_ru,
    "мс Ns,As не́что"_ru,
    "м Ns,As пу́ть Gs,Ds,Ls,Np,Ap пути́ Is путём Gp путе́й Dp путя́м Ip путя́ми Lp путя́х"_ru,
    "жо Ns,As ма́ть Gs,Ds,Ls,Np ма́тери Is ма́терью Gp,Ap матере́й Dp матеря́м Ip матеря́ми Lp матеря́х"_ru,
    "жо Ns,As до́чь Gs,Ds,Ls,Np до́чери Is до́черью Gp,Ap дочере́й Dp дочеря́м Ip дочеря́ми Ip дочерьми́ Lp дочеря́х"_ru,
    "мо Ns господи́н Gs,As господи́на Ds господи́ну Is господи́ном Ls господи́не Np господа́ Gp госпо́д Dp господа́м Ip господа́ми Lp господа́х"_ru,
    "мо Ns госпо́дь Gs,As го́спода Ds го́споду Is го́сподом Ls го́споде Vs го́споди"_ru,
    "мо Ns христо́с Gs,As христа́ Ds христу́ Is христо́м Ls христе́"_ru,
    "п Nsm,Asim госпо́день Nsf,Gsm,Gsn,Asam госпо́дня Dsm,Asaf госпо́дню Nsn,Asin,Lsm,Lsn госпо́дне Np госпо́дни"_ru,
    "м Ns,As перёд Gs пе́реда Ds пе́реду Is пе́редом Ls пе́реде L2 переду́ Np переда́ Ap переда́ Gp передо́в Dp переда́м Ip переда́ми Lp переда́х"_ru,
    "ч Nm,Nn,Am,An полтора́ Nf,Af полторы́ G,D,I,L полу́тора"_ru,
    "ч Nm,Nn,Aim,Ain два́ Nf,Aif две́ G,L,Aa дву́х D дву́м I двумя́"_ru,
    "ч Nm,Nn,Aim,Ain о́ба Gm,Gn,Am,An,Lm,Ln обо́их Dm,Dn обо́им Im,In обо́ими Nf,Aif о́бе Gf,Aaf,Lf обе́их Df обе́им If обе́ими"_ru,
    "ч N,Ai три́ G,Aa,L трёх D трём I тремя́"_ru,
    "ч N,Ai четы́ре G,Aa,L четырёх D четырём I четырьмя́"_ru,
    "ч N,A пя́ть G,D,L пяти́ I пятью́"_ru,
    "ч N,A ше́сть G,D,L шести́ I шестью́"_ru,
    "ч N,A се́мь G,D,L семи́ I семью́"_ru,
    "ч N,A во́семь G,D,L восьми́ I во́семью I восьмью́"_ru,
    "ч N,A де́вять G,D,L девяти́ I девятью́"_ru,
    "ч N,A де́сять G,D,L десяти́ I десятью́"_ru,
    "ч N,A оди́ннадцать G,D,L оди́ннадцати I оди́ннадцатью"_ru,
    "ч N,A двена́дцать G,D,L двена́дцати I двена́дцатью"_ru,
    "ч N,A трина́дцать G,D,L трина́дцати I трина́дцатью"_ru,
    "ч N,A четы́рнадцать G,D,L четы́рнадцати I четы́рнадцатью"_ru,
    "ч N,A пятна́дцать G,D,L пятна́дцати I пятна́дцатью"_ru,
    "ч N,A шестна́дцать G,D,L шестна́дцати I шестна́дцатью"_ru,
    "ч N,A семна́дцать G,D,L семна́дцати I семна́дцатью"_ru,
    "ч N,A восемна́дцать G,D,L восемна́дцати I восемна́дцатью"_ru,
    "ч N,A девятна́дцать G,D,L девятна́дцати I девятна́дцатью"_ru,
    "ч N,Ai дво́е G,Aa,L двои́х D двои́м I двои́ми"_ru,
    "ч N,Ai тро́е G,Aa,L трои́х D трои́м I трои́ми"_ru,
    "ч N,Ai че́тверо G,Aa,L четверы́х D четверы́м I четверы́ми"_ru,
    "ч N,Ai пя́теро G,Aa,L пятеры́х D пятеры́м I пятеры́ми"_ru,
    "ч N,Ai ше́стеро G,Aa,L шестеры́х D шестеры́м I шестеры́ми"_ru,
    "ч N,Ai се́меро G,Aa,L семеры́х D семеры́м I семеры́ми"_ru,
    "ч N,Ai во́сьмеро G,Aa,L восьмеры́х D восьмеры́м I восьмеры́ми"_ru,
    "ч N,Ai де́вятеро G,Aa,L девятеры́х D девятеры́м I девятеры́ми"_ru,
    "ч N,Ai де́сятеро G,Aa,L десятеры́х D десятеры́м I десятеры́ми"_ru,
    "ч N,A два́дцать G,D,L двадцати́ I двадцатью́"_ru,
    "ч N,A три́дцать G,D,L тридцати́ I тридцатью́"_ru,
    "ч N,A со́рок G,D,I,L сорока́"_ru,
    "ч N,A девяно́сто G,D,I,L девяно́ста"_ru,
    "ч N,A сто́ G,D,I,L ста́"_ru,
    "ч N,A полтора́ста G,D,I,L полу́тораста"_ru,
    "ч N,A пятьдеся́т G,D,L пяти́десяти I пятью́десятью"_ru,
    "ч N,A шестьдеся́т G,D,L шести́десяти I шестью́десятью"_ru,
    "ч N,A се́мьдесят G,D,L семи́десяти I семью́десятью"_ru,
    "ч N,A во́семьдесят G,D,L восьми́десяти I восемью́десятью I восьмью́десятью"_ru,
    "ч N,A две́сти G двухсо́т D двумста́м I двумяста́ми L двухста́х"_ru,
    "ч N,A три́ста G трехсо́т D трёмста́м I тремяста́ми L трёхста́х"_ru,
    "ч N,A четы́реста G четырёхсо́т D четырёмста́м I четырьмяста́ми L четырёхста́х"_ru,
    "ч N,A пятьсо́т G пятисо́т D пятиста́м I пятьюста́ми L пятиста́х"_ru,
    "ч N,A шестьсо́т G шестисо́т D шестиста́м I шестьюста́ми L шестиста́х"_ru,
    "ч N,A семьсо́т G семисо́т D семиста́м I семьюста́ми L семиста́х"_ru,
    "ч N,A восемьсо́т G восьмисо́т D восьмиста́м I восемьюста́ми I восьмьюста́ми L восьмиста́х"_ru,
    "ч N,A девятьсо́т G девятисо́т D девятиста́м I девятьюста́ми L девятиста́х"_ru,
    "ч N,A ско́лько G,Apa,L ско́льких Ds ско́льку Dp ско́льким I ско́лькими"_ru,
    "ч N,A не́сколько Gp,Apa,Lp не́скольких Ds не́скольку Dp не́скольким Ip не́сколькими"_ru,
    "ч N,A сто́лько G,Apa,L сто́льких Ds сто́льку Dp сто́льким I сто́лькими"_ru,
    "ч N,A мно́го G,Apa,L мно́гих Ds мно́гу Dp мно́гим I мно́гими"_ru,
    "ч N,A немно́го G,Apa,L немно́гих D немно́гим I немно́гими"_ru,
    "п Sm до́лжен Sf должна́ Sn должно́ Sp должны́"_ru,
};

}  // namespace

const IrregularTable& IrregularTable::instance() {
  // Built on the first call only. Function-local static initialisation runs once even with
  // concurrent callers, and the views that lookup returns stay valid for the rest of the program.
  static const IrregularTable table;
  return table;
}

IrregularTable::IrregularTable() {
  // A header line of 20 blanks precedes the table, so every table line has "\r\n" before it.
  // lookup relies on that when it searches back for the line start.
  stressed_.assign(20, ' ');
  stressed_ += "\r\n";
  for (LegacyView line : kLines) {
    stressed_ += line;
    // Each line ends with a blank before "\r\n", so the last form of a line ends at a blank like
    // every other form and gets indexed.
    stressed_ += " \r\n";
  }
  // plain_ is the text searched; lookup cuts lines out of plain_ and stressed_ with the same
  // offsets.
  plain_ = removePrimaryStress(stressed_);
  // Visits every blank; the token after it runs to the next blank or line break. Tokens ending at
  // a line break, or empty ones (two blanks in a row), are skipped. That leaves the header
  // unindexed, since its last blank is followed by "\r".
  for (size_t p = plain_.find(' '); p != LegacyText::npos; p = plain_.find(' ', p + 1)) {
    size_t end = plain_.find_first_of(" \r\n", p + 1);
    if (end == LegacyText::npos || plain_[end] != ' ' || end == p + 1) continue;
    // Code tokens and "-" are keys too, not only forms. emplace keeps the first position, so "-",
    // which three lines hold, maps to its first line only.
    firstOccurrence_.emplace(plain_.substr(p + 1, end - p - 1), p);
  }
}

// Answers nullopt for an unknown form; a form that occurs more than once is found only at its
// first occurrence.
std::optional<IrregularMatch> IrregularTable::lookup(LegacyView form) const {
  // Only Cyrillic forms: the codes and the "-" of a missing form are ASCII.
  if (form.empty() || byteAt(form, 0) < 0x80 || form.find_first_of(" \r\n") != LegacyView::npos)
    return std::nullopt;
  // The form must equal a token of plain_ byte for byte.
  auto hit = firstOccurrence_.find(LegacyText(form));
  if (hit == firstOccurrence_.end()) return std::nullopt;
  size_t at = hit->second;
  IrregularMatch m;
  m.formStart = at + 1;
  m.lineStart = plain_.rfind("\r\n", at) + 2;  // the header line guarantees one
  // lineEnd is the "\r" after the form, so the line omits its break but keeps the blank the
  // constructor added.
  m.lineEnd = plain_.find('\r', at);
  // The codes token is the one just before the form, found by searching back from the character
  // before the form's blank. In "мс Ns кто́ Gs,As кого́ …", a hit on "кого" gives codes "Gs,As".
  size_t codesStart = plain_.rfind(' ', at - 1) + 1;
  LegacyView stressedView(stressed_), plainView(plain_);
  m.codes = plainView.substr(codesStart, at - codesStart);
  m.line = stressedView.substr(m.lineStart, m.lineEnd - m.lineStart);
  m.plainLine = plainView.substr(m.lineStart, m.lineEnd - m.lineStart);
  // class tag, first codes, first form
  size_t tagEnd = m.line.find(' ');
  // The first form is the third token, after the class tag and the first codes. It is not always a
  // nominative: the "себя" line opens with "Gs,As", so its source form is "себя́".
  size_t firstForm = m.line.find(' ', tagEnd + 1) + 1;
  size_t firstFormEnd = m.line.find(' ', firstForm);
  // For the "кто" line, classTag is "мс", sourceForm is "кто́", and plainSourceForm is the same
  // slice taken from plainLine.
  m.classTag = m.line.substr(0, tagEnd);
  m.sourceForm = m.line.substr(firstForm, firstFormEnd - firstForm);
  m.plainSourceForm = m.plainLine.substr(firstForm, firstFormEnd - firstForm);
  return m;
}

}  // namespace lang
