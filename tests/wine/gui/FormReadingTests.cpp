/*
 * Checks how a TTestForm reads a text description: controls land in the fields of the same name,
 * properties reach the controls, and OnX values bind to handlers by name. Any description that
 * cannot be read throws EReadError, whose message names the faulty name, property or class, and
 * leaves no main form behind. Each test hands its text to CreateTestForm, which stores it in
 * gDescription for ReadDescription to parse.
 */
#include <string>
#include <string_view>
#include <utility>

#include "TestForm.h"
#include "platform/WideText.h"

namespace velmor::test {
namespace {

// Has one control for each of TTestForm's four fields, btnA, btnB, btnC and lbText. btnB and btnC
// carry only their bounds, because reading needs every field to have a control.
constexpr std::string_view kValidForm = R"(object Form1: TTestForm
  Caption = 'Reading'
  ClientHeight = 60
  ClientWidth = 200
  OnCreate = FormCreate
  object lbText: TLabel
    Left = 8
    Top = 8
    Width = 100
    Height = 13
    AutoSize = False
    Caption = 'Label'
  end
  object btnA: TButton
    Left = 8
    Top = 24
    Width = 80
    Height = 25
    Caption = 'A'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 0
    OnClick = ButtonClick
  end
  object btnB: TButton
    Left = 96
    Top = 24
    Width = 40
    Height = 25
  end
  object btnC: TButton
    Left = 144
    Top = 24
    Width = 40
    Height = 25
  end
end
)";

// The click goes through the handler bound by the name "ButtonClick", which records the sender's
// Name, so clicks becomes {"btnA"}.
TEST_F(GuiTest, FormDescriptionFillsFieldsAndBindsHandlersByName) {
  TTestForm* form = CreateTestForm(kValidForm);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->createHadHandle);
  ASSERT_NE(form->btnA, nullptr);
  ASSERT_NE(form->lbText, nullptr);
  EXPECT_NE(form->btnB, nullptr);
  EXPECT_NE(form->btnC, nullptr);
  EXPECT_EQ(form->lbText->Caption(), u"Label");
  EXPECT_EQ(form->btnA->Name, "btnA");
  EXPECT_TRUE(form->btnA->Font.Bold);
  form->btnA->Click();
  EXPECT_EQ(form->clicks, std::vector<std::string>{"btnA"});
}

// Each case holds one fault: an unknown handler, an unknown property, a text value for a number,
// an unknown enum value, btnA declared as a TLabel, a TEdit control, and a foreign form class.
TEST_F(GuiTest, MalformedDescriptionFailsWithAMessageNamingTheFault) {
  struct Case {
    std::string description;
    std::u16string fragment;
  };
  // Header lines go at form level and body lines inside btnA. The form lacks btnB, btnC and
  // lbText, so the message only has to contain the fragment, not equal it.
  auto withButton = [](std::string_view header, std::string_view body) {
    return "object Form1: TTestForm\n" + std::string(header) + "  object btnA: TButton\n" + std::string(body) +
           "  end\nend\n";
  };
  const Case cases[] = {
      {withButton("", "    OnClick = NoSuchHandler\n"), u"NoSuchHandler"},
      {withButton("  Flavour = 3\n", ""), u"Flavour"},
      {withButton("  ClientWidth = 'wide'\n", ""), u"ClientWidth"},
      {withButton("  Position = poSomewhere\n", ""), u"Position"},
      {"object Form1: TTestForm\n  object btnA: TLabel\n  end\nend\n", u"btnA"},
      {"object Form1: TTestForm\n  object edName: TEdit\n  end\nend\n", u"TEdit"},
      {"object Form1: TOtherForm\nend\n", u"TOtherForm"},
  };
  // A description that reads without throwing is itself a failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    try {
      CreateTestForm(c.description);
      ADD_FAILURE() << "no failure";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.fragment), Text::npos) << std::string(e.Message().begin(), e.Message().end());
    }
  }
  // None of the failed reads may leave a main form set on the application.
  EXPECT_EQ(application_.MainForm(), nullptr);
}

// The form's code reaches its fields unchecked, so a description that lacks
// the control of one fails to read, as any malformed one does, before the
// window or OnCreate exist.
TEST_F(GuiTest, DescriptionWithoutTheControlOfAFieldFailsNamingTheField) {
  // Each pass leaves out one of these four and keeps the other three.
  const std::pair<std::string_view, std::string_view> controls[] = {
      {"btnA", "TButton"}, {"btnB", "TButton"}, {"btnC", "TButton"}, {"lbText", "TLabel"}};
  for (const auto& left : controls) {
    const std::string_view missing = left.first;
    std::string description = "object Form1: TTestForm\n  OnCreate = FormCreate\n";
    for (const auto& [name, className] : controls) {
      if (name != missing) description += "  object " + std::string(name) + ": " + std::string(className) + "\n  end\n";
    }
    description += "end\n";
    SCOPED_TRACE(description);
    try {
      CreateTestForm(description);
      ADD_FAILURE() << "no failure";
    } catch (const EReadError& e) {
      // The message must match exactly, so it names only the missing field.
      EXPECT_EQ(e.Message(), u"Field " + Latin1ToText(missing) + u" has no control");
    }
  }
  EXPECT_EQ(application_.MainForm(), nullptr);
  // No window of the form's class may remain, which shows the failure came before the window was
  // created.
  EXPECT_EQ(FindWindowW(L"TTestForm", nullptr), nullptr);
}

// Unlike TTestForm, this form overrides neither Names nor ReadDescription.
class TNoResourceForm : public TForm {
 public:
  TNoResourceForm() : TForm(u"TNoResourceForm") {}
};

TEST_F(GuiTest, FormWithoutResourceFails) {
  TNoResourceForm* form = nullptr;
  // CreateForm throws and leaves the output pointer null.
  EXPECT_THROW(application_.CreateForm(form), EReadError);
  EXPECT_EQ(form, nullptr);
}

}  // namespace
}  // namespace velmor::test
