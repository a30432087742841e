#include "engine_fixture.h"

#include "items/status_display.h"

namespace Tsumiki::testing {
namespace {

using StatusTest = EngineTest;

// Key 0x41 runs `actions`; the test then reads the status digits.
std::string onKeyA(const std::string& actions) {
  return R"(<table id="normal"><keyevent code="41" iskeyup="false">)" + actions +
         "</keyevent></table>";
}

struct SetCase {
  const char* actions;
  const char* digits;  // status digits after one key-down of 0x41
};

const SetCase kSetCases[] = {
    // "all" writes only slots that exist.
    {R"(<setstatus><valuestatus name="all" value="true"/></setstatus>)", ""},
    {R"(<setstatus><valuestatus name="3" value="TRUE"/></setstatus>)", "0001"},
    {R"(<setstatus><valuestatus NAME=" 2x" VALUE="true"/></setstatus>)", "001"},
    // Without a readable value (or name) nothing is written.
    {R"(<setstatus><valuestatus name="3" value="1"/></setstatus>)", ""},
    {R"(<setstatus><valuestatus value="true"/></setstatus>)", ""},
    {R"(<setstatus><valuestatus name="-5" value="true"/></setstatus>)", ""},
    {R"(<setstatus><valuestatus name="5000" value="true"/></setstatus>)", ""},
    // The value is read as a stream reads a boolean: blanks skipped, stops after the word.
    {R"(<setstatus><valuestatus name="0" value=" TRUE "/><valuestatus name="1" value="truex"/>
        <valuestatus name="2" value="tru"/></setstatus>)",
     "11"},
    // -1 written as a number is "all".
    {R"(<setstatus><valuestatus name="2" value="false"/><valuestatus name="-1" value="true"/>
        </setstatus>)",
     "111"},
    // A test that fails still creates the slots up to its index; "all" then writes them.
    {R"(<executeif><valuestatus name="5" value="true"/><sendkey/></executeif>
        <setstatus><valuestatus name="all" value="true"/></setstatus>)",
     "111111"},
    // Nested valuestatus elements are not written by setstatus.
    {R"(<setstatus><valuestatus name="0" value="true">
          <valuestatus name="2" value="true"/></valuestatus></setstatus>)",
     "1"},
    // Actions of an executeif without conditions always run.
    {R"(<executeif><setstatus><valuestatus name="1" value="true"/></setstatus></executeif>)", "01"},
};

TEST_F(StatusTest, SetStatusWritesWhatItsValuesDescribe) {
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.actions);
    load(onKeyA(c.actions));
    holder->handleKey(0x41, Down);
    EXPECT_EQ(statusDigits(*holder), c.digits);
  }
}

struct ConditionCase {
  const char* statuses;  // digits set before the test
  bool holds;
};

TEST_F(StatusTest, NestedConditionsNeedTheOwnAndAtLeastOneNested) {
  load(onKeyA(R"(<executeif>
        <valuestatus name="0" value="true">
          <valuestatus name="1" value="true"/><valuestatus name="2" value="true"/>
        </valuestatus><sendkey code="31"/></executeif>)"));
  const ConditionCase cases[] = {{"000", false}, {"100", false}, {"110", true},
                                 {"101", true},  {"111", true},  {"011", false}};
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.statuses);
    for (unsigned i = 0; i < 3; ++i) holder->setStatus(i, c.statuses[i] == '1');
    EXPECT_EQ(key(0x41, Down), c.holds ? "31d 31u" : "");
  }
}

TEST_F(StatusTest, ExecuteIfStopsAtTheFirstFalseConditionAndStillHandles) {
  // The failed first condition stops the tests: status 7 is never read, so never created.
  // The executeif still reports handled, so "other" does not run.
  load(R"(<table id="normal"><keyevent code="41">
            <executeif><valuestatus name="0" value="true"/><valuestatus name="7" value="true"/>
              <sendkey code="31" guideword="one"/></executeif></keyevent>
          <keyevent code="other"><sendkey code="4f"/></keyevent></table>)");
  EXPECT_EQ(key(0x41, Down), "");
  EXPECT_EQ(statusDigits(*holder), "0");
  EXPECT_EQ(guide(0x41), "");
  holder->setStatus(0, true);
  EXPECT_EQ(guide(0x41), "");  // status 7 is false
  holder->setStatus(7, true);
  EXPECT_EQ(guide(0x41), "one");
}

TEST_F(StatusTest, AllInAConditionHoldsWhenEveryExistingStatusMatches) {
  load(onKeyA(R"(<executeif><valuestatus name="all" value="false"/><sendkey code="31"/>
                 </executeif>)"));
  EXPECT_EQ(key(0x41, Down), "31d 31u");  // no status at all
  holder->setStatus(2, false);
  EXPECT_EQ(key(0x41, Down), "31d 31u");
  holder->setStatus(1, true);
  EXPECT_EQ(key(0x41, Down), "");
}

TEST_F(StatusTest, HeadwordExistsAsksTheCompositionWithTheEmptyId) {
  // With no composition at all the holder's own spare one answers: no headword.
  load(onKeyA(R"(<executeif><valuestatus name="HeadwordExists" value="false"/>
                 <sendkey code="31"/></executeif>
                 <executeif><valuestatus name="headwordexists" value="true"/>
                 <sendkey code="32"/></executeif>)"));
  EXPECT_EQ(key(0x41, Down), "31d 31u");
}

TEST_F(StatusTest, CurrentEqualsSecondFromLastTimeComparesTheTableHistory) {
  // In every table: 0x41 checks the condition, 0x4e/0x54/0x55 change to normal/t/u.
  const std::string events = R"(<keyevent code="41" iskeyup="false">
        <executeif><valuestatus name="currentequalsecondfromlasttime"/><sendkey code="31"/>
        </executeif></keyevent>
      <keyevent code="4e" iskeyup="false"><changetable idref="normal"/></keyevent>
      <keyevent code="54" iskeyup="false"><changetable idref="t"/></keyevent>
      <keyevent code="55" iskeyup="false"><changetable idref="u"/></keyevent>)";
  load("<table id=\"normal\">" + events + "</table><table id=\"t\">" + events +
       "</table><table id=\"u\">" + events + "</table>");
  EXPECT_EQ(key(0x41, Down), "");  // no second previous table yet
  holder->handleKey(0x54, Down);
  holder->handleKey(0x4e, Down);  // normal -> t -> normal
  EXPECT_EQ(key(0x41, Down), "31d 31u");
  holder->handleKey(0x55, Down);  // t -> normal -> u
  EXPECT_EQ(key(0x41, Down), "");
  holder->handleKey(0x54, Down);
  holder->handleKey(0x55, Down);  // u -> t -> u
  EXPECT_EQ(key(0x41, Down), "31d 31u");
}

}  // namespace
}  // namespace Tsumiki::testing
