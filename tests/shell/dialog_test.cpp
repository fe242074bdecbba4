// Described dialogs on the scripted host: every item type in and out, the
// field conversions, validation and its focus, check boxes, drop-down
// callbacks, script blocks and their argument orders, checked handles, and
// the box functions.
#include <gtest/gtest.h>

#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/dialog_functions.h"
#include "shell/dialog_model.h"
#include "shell/dialog_values.h"
#include "shell/error_handler.h"
#include "shell/history.h"

namespace lexmere {
// Called once per suite by SetUpTestSuite before any macro text is evaluated.
void registerCoreModules();
}

namespace lexmere::shell {
namespace {

using End = xb::ScriptedHost::FormEnd;
using Edits = std::vector<std::pair<size_t, std::string>>;

// One turn of the scripted user on a form.
xb::ScriptedHost::FormTurn Turn(Edits edits = {}, std::vector<size_t> clicks = {}, End end = End::Ok,
                                std::function<void(xb::FormDriver&)> inspect = {}) {
  // A default turn types nothing, clicks nothing, inspects nothing and ends with OK; edits and
  // clicks use zero-based item indexes.
  xb::ScriptedHost::FormTurn t;
  t.edits = std::move(edits);
  t.clicks = std::move(clicks);
  t.end = end;
  t.inspect = std::move(inspect);
  return t;
}

// Each test evaluates macro text against a scripted host with the error block cleared, so errors
// raised by scripts reach the test as xb::ErrorThrow, which
// StaleOrForeignHandlesAndBadIndexesRaise catches.
class Dialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerCoreModules(); }
  // setErrorBlock gives back the block it replaced; TearDown puts it back.
  void SetUp() override { previous_ = xb::setErrorBlock(xb::Item()); }
  void TearDown() override { xb::setErrorBlock(previous_); }
  xb::Item eval(const std::string& text) { return xb::macro::eval(text); }
  std::string evalText(const std::string& text) { return std::string(eval(text).str()); }

  xb::ScriptedHost host;
  xb::HostScope scope{host};
  xb::Item previous_;
};

TEST(DialogValues, IntegerNumberAndCuts) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {{"12a", std::nullopt}, {"  7", 7},          {"-15", -15},           {"+3", 3},
               {"", std::nullopt},    {"7 ", std::nullopt}, {"2147483647", INT32_MAX}, {"2147483648", std::nullopt},
               {"-2147483648", INT32_MIN}, {"1.5", std::nullopt}};
  // Integers accept leading blanks and a sign but no trailing blank, fraction or value past the
  // 32-bit range: 2147483647 passes, 2147483648 does not.
  for (const Case& c : cases) EXPECT_EQ(parse_field_integer(c.text), c.value) << c.text;
  struct NumberCase {
    const char* text;
    std::optional<double> value;
  } numbers[] = {{"    2.50", 2.5}, {"-1", -1},        {"+3.", 3},          {".5", 0.5},  {"   ", 0},
                 {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"5 kg", std::nullopt}, {"-", std::nullopt},
                 {".", std::nullopt},   {"1e5", std::nullopt},   {"99999999999", 99999999999.0}};
  // Numbers allow a lone leading or trailing point and an all-blank field as 0, but no exponent,
  // unit or second point.
  for (const NumberCase& c : numbers) EXPECT_EQ(parse_field_number(c.text), c.value) << c.text;

  // The field is eight wide with two decimals; -0.001 rounds to zero and loses its sign.
  EXPECT_EQ(format_field_number(2.5), "    2.50");
  EXPECT_EQ(format_field_number(-0.001), "    0.00");
  // Too wide for STR(x, 8, 2): the digits it needs, not asterisks.
  EXPECT_EQ(format_field_number(123456.78), "123456.78");
  // Expects 2.68 although the nearest double to 2.675 lies just below it.
  EXPECT_DOUBLE_EQ(format_field_number(2.675) == "    2.68" ? 1 : 0, 1);

  // Cuts never split a UTF-8 character; legacy 8-bit text is cut by bytes.
  std::string cyr = "\xD0\x96\xD0\x96\xD0\x96";  // three two-byte letters
  // A five-byte limit would split the third two-byte letter, so only four bytes remain.
  EXPECT_EQ(cut_utf8(cyr, 5), "\xD0\x96\xD0\x96");
  // 0x96 bytes alone are not UTF-8 lead bytes, so this text is cut by plain byte count.
  EXPECT_EQ(cut_utf8("\x96\x96\x96", 2), "\x96\x96");
  EXPECT_EQ(cut_utf8("abc", 10), "abc");
}

TEST_F(Dialogs, EveryTypeInAndOut) {
  // Item indexes 0 to 10 follow the eleven entries of a; clicking item 1 sets the check box.
  host.forms.push_back(Turn(Edits{{0, "typed"}, {2, "b"}, {3, "  7"}, {4, "2.5"}, {5, "/tmp/in.dbf"}, {6, "free"},
                             {8, "/tmp/out.txt"}, {10, "changed"}},
                            {1},
                            End::Ok,
                            [](xb::FormDriver& f) {
                              // Values are written back normalised after OK.
                              EXPECT_EQ(f.itemShown(3), "7");
                              EXPECT_EQ(f.itemShown(4), "    2.50");
                            }));
  eval("a := {{0,'Text','init',10}, {1,'Check',.F.,0}, {2,'List','a',{'a','b',3}}, {3,'Int',5},"
       " {4,'Num',1}, {5,'File','x.dbf','*.dbf;*'}, {7,'Choice','c',{'c','d'}}, {128,'Ro','read'},"
       " {9,'Out','o.txt','*.txt'}, {256,'Rtf','{\\rtf1 x}'}, {512,'Once','first'}}");
  // After OK each element of a is replaced by its item's value, so a[1] is the typed text, not the
  // description array.
  ASSERT_TRUE(eval("LXDIALOG('All types', NIL, a)").asLogical());
  EXPECT_EQ(host.formTitles, std::vector<std::string>{"All types"});
  EXPECT_EQ(evalText("a[1]"), "typed");
  EXPECT_TRUE(eval("a[2]").asLogical());
  EXPECT_EQ(evalText("a[3]"), "b");
  EXPECT_EQ(eval("a[4]").asInt(), 7);
  EXPECT_DOUBLE_EQ(eval("a[5]").asDouble(), 2.5);
  EXPECT_EQ(evalText("a[6]"), "/tmp/in.dbf");
  EXPECT_EQ(evalText("a[7]"), "free");
  // The read-only item, like the RTF item, gives back an empty string.
  EXPECT_EQ(evalText("a[8]"), "");
  EXPECT_EQ(evalText("a[9]"), "/tmp/out.txt");
  EXPECT_EQ(evalText("a[10]"), "");
  EXPECT_EQ(evalText("a[11]"), "changed");
  // OK records typed texts and paths in the history.
  const auto& h = history_entries();
  EXPECT_NE(std::find(h.begin(), h.end(), "typed"), h.end());
  EXPECT_NE(std::find(h.begin(), h.end(), "/tmp/out.txt"), h.end());
}

// The first turn's "12a" is refused and the form stays open with focus on item 1; the second
// queued turn then supplies "  7", which is accepted as 7.
TEST_F(Dialogs, InvalidIntegerKeepsTheFormOpenOnItsField) {
  int focused = -2;
  host.forms.push_back(Turn(Edits{{1, "12a"}}, {}, End::Ok, [&](xb::FormDriver& f) { focused = f.focusedItem(); }));
  host.forms.push_back(Turn(Edits{{1, "  7"}}));
  eval("a := {{0,'T','x'}, {3,'I',1}}");
  ASSERT_TRUE(eval("LXDIALOG('t', NIL, a)").asLogical());
  EXPECT_EQ(focused, 1);
  EXPECT_EQ(eval("a[2]").asInt(), 7);
}

// A number item that holds no number keeps the form open on it and says
// which item it is; nothing is taken for 0.
TEST_F(Dialogs, ANumberItemThatIsNoNumberIsRefusedByName) {
  int focused = -2;
  host.forms.push_back(Turn(Edits{{1, "abc"}}, {}, End::Ok, [&](xb::FormDriver& f) { focused = f.focusedItem(); }));
  host.forms.push_back(Turn(Edits{{1, "2.5"}}));
  eval("a := {{0,'T','x'}, {4,'&Rate:',1}}");
  ASSERT_TRUE(eval("LXDIALOG('t', NIL, a)").asLogical());
  EXPECT_EQ(focused, 1);
  ASSERT_EQ(host.shown.size(), 1u);
  // The label's '&' is dropped in the message: "&Rate:" becomes "Rate:".
  EXPECT_EQ(host.shown[0].text, "Rate: \"abc\" is not a number");
  EXPECT_DOUBLE_EQ(eval("a[2]").asDouble(), 2.5);
}

TEST_F(Dialogs, CancelAndCloseLeaveTheItems) {
  for (End end : {End::Cancel, End::Close}) {
    host.forms.push_back(Turn(Edits{{0, "new"}}, {}, end));
    eval("a := {{0,'T','old'}}");
    EXPECT_FALSE(eval("LXDIALOG('t', NIL, a)").asLogical());
    // On Cancel and Close the description array is left in place, so its third element still holds
    // "old".
    EXPECT_EQ(evalText("a[1][3]"), "old");
  }
  // No turn queued at all: the unattended answer is Cancel.
  eval("a := {{3,'I',4}}");
  EXPECT_FALSE(eval("LXDIALOG('t', NIL, a)").asLogical());
  // An empty form shows the buttons alone.
  host.forms.push_back(Turn());
  // An empty item list with a help file still opens a form and returns .T. on OK.
  EXPECT_TRUE(eval("LXDIALOG('t', 'help.htm', {})").asLogical());
}

TEST_F(Dialogs, ValidatorsSeeValueHandleAndIndexAndOnlyTrueAccepts) {
  // Block argument order: Eval(bValid, xValue, hDlg, nIndex).
  eval("seen := {}");
  struct Case {
    const char* answer;
    bool accepted;
  } cases[] = {{".T.", true}, {".F.", false}, {"1", false}, {"'T'", false}, {"NIL", false}};
  for (const Case& c : cases) {
    host.forms.push_back(Turn(Edits{{1, "42"}}));
    // The validator records its three arguments and answers c.answer; only a logical .T. lets the
    // form close with OK.
    eval(std::string("a := {{0,'T','x'}, {3,'I',1,NIL,{|v,h,i| AAdd(seen,{v,h,i}), ") + c.answer + "}}}");
    EXPECT_EQ(eval("LXDIALOG('t', NIL, a)").asLogical(), c.accepted) << c.answer;
    // Drops any turn left unplayed so each case starts with exactly one queued turn.
    host.forms.clear();
  }
  EXPECT_EQ(eval("seen[1][1]").asInt(), 42);
  EXPECT_TRUE(eval("seen[1][2]").isNumeric());
  // The index given to the validator is zero-based: the second item is 1.
  EXPECT_EQ(eval("seen[1][3]").asInt(), 1);
  // A validator that raises an error rejects (and the error is reported).
  host.forms.push_back(Turn());
  // 1 + 'a' raises inside the validator.
  eval("a := {{0,'T','x',0,{|| 1 + 'a'}}}");
  EXPECT_FALSE(eval("LXDIALOG('t', NIL, a)").asLogical());
  EXPECT_FALSE(host.shown.empty());
}

// A check box with number 2 switches the two items after it: unchecked, items 1 and 2 start
// disabled while item 3 stays enabled.
TEST_F(Dialogs, CheckBoxSwitchesTheNextItems) {
  bool before[4], after[4];
  host.forms.push_back(Turn(Edits{},
                            {0},
                            End::Cancel,
                            [&](xb::FormDriver& f) {
                              for (size_t i = 0; i < 4; ++i) after[i] = f.itemEnabled(i);
                            }));
  auto d = dialog_new("t", "");
  ValueCell unchecked;
  ItemExtra two;
  two.number = 2;
  dialog_add_item(*d, dialog_item_new(DI_CHECK, "Box", unchecked, two));
  for (int i = 0; i < 3; ++i) dialog_add_item(*d, dialog_item_new(DI_TEXT, "T", {}));
  // Building sets the initial enabled states, so it must come before the first itemEnabled query.
  d->build(nullptr);
  for (size_t i = 0; i < 4; ++i) before[i] = d->itemEnabled(i);
  EXPECT_EQ(std::vector<bool>(before, before + 4), (std::vector<bool>{true, false, false, true}));
  xb::host().runForm(*d, false);
  EXPECT_EQ(std::vector<bool>(after, after + 4), (std::vector<bool>{true, true, true, true}));
  // A second click unchecks the box again and disables the same two items.
  d->clickItem(0);
  EXPECT_FALSE(d->itemEnabled(1));
  EXPECT_FALSE(d->itemEnabled(2));
  EXPECT_TRUE(d->itemEnabled(3));
}

TEST_F(Dialogs, DropDownChangeCallbackAndUnmatchedValue) {
  // Eval(bChange, hDlg, nIndex, xValue): once after building, then on each
  // confirmed selection.
  eval("calls := {}");
  host.forms.push_back(Turn(Edits{{1, "y"}}));
  // 'none' is not in the list, so the call made after building passes "" as the value.
  eval("a := {{0,'T','x'}, {2,'L','none',{'x','y'},NIL,{|h,i,v| AAdd(calls,{h,i,v})}}}");
  ASSERT_TRUE(eval("LXDIALOG('t', NIL, a)").asLogical());
  EXPECT_EQ(eval("Len(calls)").asInt(), 2);
  EXPECT_EQ(evalText("calls[1][3]"), "");
  // The second call comes from selecting "y": index 1 and value "y".
  EXPECT_EQ(eval("calls[2][2]").asInt(), 1);
  EXPECT_EQ(evalText("calls[2][3]"), "y");
  // No entry picked and no initial match: "".
  host.forms.push_back(Turn());
  eval("a := {{2,'L','zzz',{'x','y'}}}");
  ASSERT_TRUE(eval("LXDIALOG('t', NIL, a)").asLogical());
  EXPECT_EQ(evalText("a[1]"), "");
}

TEST_F(Dialogs, CallbacksReachTheLiveFormThroughItsHandle) {
  // The change callback switches the third item off and sets the second.
  host.forms.push_back(Turn(Edits{}, {}, End::Ok, [](xb::FormDriver& f) { EXPECT_FALSE(f.itemEnabled(2)); }));
  // The callback sets the integer item to 99 through the handle, switches the text item off, and
  // reads the value back into got.
  eval("a := {{2,'L','x',{'x'},NIL,{|h,i| LX_DIALOG_SET_VALUE(h,1,99), LX_DIALOG_ENABLE(h,2,1,.F.),"
       " got := LX_DIALOG_GET_VALUE(h,1)}}, {3,'I',1}, {0,'T','t'}}");
  ASSERT_TRUE(eval("LXDIALOG('t', NIL, a)").asLogical());
  EXPECT_EQ(eval("a[2]").asInt(), 99);
  EXPECT_EQ(eval("got").asInt(), 99);
  // A push button's block runs on a click; its result is the value.
  host.forms.push_back(Turn(Edits{}, {0, 0}));
  eval("n := 0");
  eval("a := {{6,'Press',NIL,{|| ++n}}, {6,'Never',NIL,{|| 'x'}}}");
  ASSERT_TRUE(eval("LXDIALOG('t', NIL, a)").asLogical());
  EXPECT_EQ(eval("a[1]").asInt(), 2);
  EXPECT_TRUE(eval("a[2]").isNil());
}

TEST_F(Dialogs, StaleOrForeignHandlesAndBadIndexesRaise) {
  host.forms.push_back(Turn());
  // keep holds the handle after the form has closed, so using it is a stale handle.
  eval("a := {{0,'T','x',0,{|v,h| keep := h, .T.}}}");
  ASSERT_TRUE(eval("LXDIALOG('t', NIL, a)").asLogical());
  struct Case {
    const char* call;
    int genCode;
  } cases[] = {{"LX_DIALOG_GET_VALUE(keep, 0)", xb::EG_ARG},
               {"LX_DIALOG_ENABLE(12345678, 0, 1, .T.)", xb::EG_ARG},
               {"LX_DIALOG_SET_VALUE('x', 0, 1)", xb::EG_ARG}};
  for (const Case& c : cases) {
    try {
      eval(c.call);
      ADD_FAILURE() << c.call;
    } catch (const xb::ErrorThrow& e) {
      EXPECT_EQ(e.error()->genCode, c.genCode) << c.call;
    }
  }
  host.forms.push_back(Turn());
  eval("err := 0");
  // Index 5 does not exist in this one-item form; the raise inside the validator makes it reject,
  // so LXDIALOG returns .F.
  eval("a := {{0,'T','x',0,{|v,h| err := LX_DIALOG_GET_VALUE(h, 5), .T.}}}");
  EXPECT_FALSE(eval("LXDIALOG('t', NIL, a)").asLogical());  // the raising validator rejects
  // An unknown type: the argument error naming the item, and no form.
  size_t forms = host.formTitles.size();
  try {
    // Type 42 is unknown; the description counts items from 1, and no form is opened.
    eval("LXDIALOG('t', NIL, {{0,'a',''}, {42,'b',''}})");
    ADD_FAILURE();
  } catch (const xb::ErrorThrow& e) {
    EXPECT_EQ(e.error()->genCode, xb::EG_ARG);
    EXPECT_NE(e.error()->description.find("item 2"), std::string::npos);
  }
  EXPECT_EQ(host.formTitles.size(), forms);
}

TEST_F(Dialogs, StandardValidators) {
  auto d = dialog_new("t", "");
  // Items 0 to 4 are integer, number, text, choice and output file; each validator reads the cell
  // field that fits the item type at the given index.
  for (int type : {DI_INTEGER, DI_NUMBER, DI_TEXT, DI_CHOICE, DI_OUTPUT_FILE}) dialog_add_item(*d, dialog_item_new(type, "", {}));
  ValueCell zero, text;
  text.text = "Abc";
  EXPECT_FALSE(validate_not_empty(zero, *d, 0));
  EXPECT_FALSE(validate_not_empty(zero, *d, 2));
  EXPECT_TRUE(validate_not_empty(text, *d, 2));
  // The choice item gets no not-empty rule, so even "Abc" fails there.
  EXPECT_FALSE(validate_not_empty(text, *d, 3));  // no such rule for editable choices
  auto inList = validate_in_list({"x", "abc"});
  EXPECT_TRUE(inList(text, *d, 3));
  EXPECT_FALSE(inList(text, *d, 0));
  auto range = validate_range(1, 3);
  ValueCell two;
  // The cell holds both an integer and a number; range checks 2 on the integer item and 3.5 on the
  // number item.
  two.integer = 2;
  two.number = 3.5;
  EXPECT_TRUE(range(two, *d, 0));
  EXPECT_FALSE(range(two, *d, 1));
  EXPECT_FALSE(validate_overwrite(zero, *d, 4));
  ValueCell missing;
  missing.text = "/nonexistent/dir/out.txt";
  // A path that does not exist needs no question and passes.
  EXPECT_TRUE(validate_overwrite(missing, *d, 4));
  ValueCell existing;
  existing.text = "/";
  // An existing path asks; the queued answers are used in order, No then Yes.
  host.answers = {xb::ID_NO, xb::ID_YES};
  EXPECT_FALSE(validate_overwrite(existing, *d, 4));
  EXPECT_TRUE(validate_overwrite(existing, *d, 4));
  EXPECT_EQ(host.shown.back().defaultAnswer, xb::ID_NO);
}

TEST_F(Dialogs, MessageBoxFunctions) {
  struct Case {
    const char* call;
    xb::Buttons buttons;
    int answer;  // unattended
  } cases[] = {
      {"C_LXMESSAGE('m','t','yes;no')", xb::Buttons::YesNo, xb::ID_YES},
      {"C_LXMESSAGE('m','t','Yes;No')", xb::Buttons::Ok, xb::ID_OK},
      {"C_LXMESSAGE('m','t','ok;cancel')", xb::Buttons::OkCancel, xb::ID_OK},
      {"C_LXMESSAGE('m','t','yes;no;cancel')", xb::Buttons::YesNoCancel, xb::ID_YES},
      {"C_LXMESSAGE('m','t', 4 + 256)", xb::Buttons::YesNo, xb::ID_NO},
      {"C_LXMESSAGE('m','t')", xb::Buttons::Ok, xb::ID_OK},
      {"CONFIRMBOX(NIL,'m','t',8,16)", xb::Buttons::Ok, xb::ID_CANCEL},
      {"CONFIRMBOX(NIL,'m','t',1,0)", xb::Buttons::OkCancel, xb::ID_OK},
      {"LXMESSAGE('m')", xb::Buttons::Ok, xb::ID_OK},
      {"LXMESSAGE('m', 4)", xb::Buttons::YesNo, xb::ID_YES},
      {"LXMESSAGE('m', 't', 'yes;no')", xb::Buttons::YesNo, xb::ID_YES},
  };
  for (const Case& c : cases) {
    // No answers are queued, so each box gets the unattended answer listed in the case.
    EXPECT_EQ(eval(c.call).asInt(), c.answer) << c.call;
    EXPECT_EQ(host.shown.back().buttons, c.buttons) << c.call;
  }
  EXPECT_EQ(host.shown.back().title, "t");
  // YESNO: No is the default, and the unattended answer.
  EXPECT_FALSE(eval("YESNO('Sure?')").asLogical());
  EXPECT_EQ(host.shown.back().defaultAnswer, xb::ID_NO);
  // The queued Yes overrides the default No.
  host.answers = {xb::ID_YES};
  EXPECT_TRUE(eval("YESNO('Sure?', 'T')").asLogical());
  // As a form: true on OK.
  host.forms.push_back(Turn());
  // The form version returns .T. on the queued OK; the second call has no turn and so cancels.
  EXPECT_TRUE(eval("YESNO('Sure?', 'T', .T.)").asLogical());
  EXPECT_FALSE(eval("YESNO('Sure?', 'T', .T.)").asLogical());
  // CONFIRMBOX silences the error handler around the box and restores it.
  eval("SUPPRERR(.F.)");
  eval("CONFIRMBOX(NIL,'m','t',0,0)");
  EXPECT_FALSE(eval("SUPPRERR()").asLogical());
}

TEST_F(Dialogs, StringPrompts) {
  host.forms.push_back(Turn(Edits{{0, "answer"}}));
  EXPECT_EQ(evalText("DIALOG_STRING('t','p')"), "answer");
  // With no turn queued the form cancels: DIALOG_STRING gives NIL, while DLGSTRING below gives "".
  EXPECT_TRUE(eval("DIALOG_STRING('t','p')").isNil());
  host.forms.push_back(Turn(Edits{{0, "x"}}));
  EXPECT_EQ(evalText("DLGSTRING('t','p')"), "x");
  EXPECT_EQ(evalText("DLGSTRING('t','p')"), "");
}

}  // namespace
}  // namespace lexmere::shell
