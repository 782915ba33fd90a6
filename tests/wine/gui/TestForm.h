/*
 * Lets a test hand a form description over as text: CreateTestForm stores it in gDescription and
 * asks the application to create a TTestForm, whose ReadDescription parses it and whose Names
 * table resolves field and handler names. gDescription is a string_view, so the text must outlive
 * the CreateForm call. The two failure texts make OnCreate or WM_DESTROY throw, and GuiTest clears
 * them after each test. GuiTest owns one TApplication per test.
 */
#pragma once
// A form whose description is text given by the test, and an application
// object for each test.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/Exceptions.h"
#include "form/FormText.h"
#include "platform/Application.h"
#include "platform/Forms.h"

namespace velmor::test {

// The description the next TTestForm reads, and the failures its OnCreate
// and its window's destruction raise (none when empty).
inline std::string_view gDescription;
inline Text gCreateFailure;
inline Text gDestroyFailure;

class TTestForm : public TForm {
 public:
  TTestForm() : TForm(u"TTestForm") {}

  TButton* btnA = nullptr;
  TButton* btnB = nullptr;
  TButton* btnC = nullptr;
  TLabel* lbText = nullptr;

  std::vector<std::string> clicks;
  // False until FormCreate runs, so a form whose OnCreate was never bound fails the check.
  bool createHadHandle = false;
  // Starts true for the same reason: only FormCreate can clear it.
  bool visibleDuringCreate = true;

  // Records whether the window exists and is visible at OnCreate, then throws if gCreateFailure is
  // set.
  void FormCreate(TObject*) {
    createHadHandle = Handle() != nullptr;
    visibleDuringCreate = IsWindowVisible(Handle());
    if (!gCreateFailure.empty()) throw Exception(gCreateFailure);
  }
  // Records the sender's Name, so clicks lists the buttons in the order they were clicked.
  void ButtonClick(TObject* sender) { clicks.push_back(dynamic_cast<TComponent*>(sender)->Name); }
  void FailingClick(TObject*) { throw ERegistryException(u"Invalid data type for 'JavaHome'"); }

 protected:
  // The only names a description can use: control names are looked up in fields and OnX values in
  // handlers. Anything else, such as NoSuchHandler, has no entry.
  NameTable Names() const override {
    static constexpr FormField fields[] = {
        Field("btnA", &TTestForm::btnA),
        Field("btnB", &TTestForm::btnB),
        Field("btnC", &TTestForm::btnC),
        Field("lbText", &TTestForm::lbText),
    };
    static constexpr FormHandler handlers[] = {
        Handler<&TTestForm::FormCreate>("FormCreate"),
        Handler<&TTestForm::ButtonClick>("ButtonClick"),
        Handler<&TTestForm::FailingClick>("FailingClick"),
    };
    return {fields, handlers};
  }
  // Parses gDescription afresh on each read, so the text set just before CreateForm is the one
  // used.
  form::Component ReadDescription() const override { return form::ParseText(gDescription); }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Throws before the base procedure sees WM_DESTROY, so the failure is raised while the window
    // is going.
    if (message == WM_DESTROY && !gDestroyFailure.empty()) throw Exception(gDestroyFailure);
    return TForm::WndProc(message, wParam, lParam);
  }
};

// On a failed read CreateForm throws, so nothing is returned and the form stays null.
inline TTestForm* CreateTestForm(TApplication& application, std::string_view description) {
  gDescription = description;
  TTestForm* form = nullptr;
  application.CreateForm(form);
  return form;
}

// Three buttons, created in another order than their tab order, the middle
// one disabled, and a label.
inline constexpr std::string_view kButtonsForm = R"(object Form1: TTestForm
  BorderStyle = bsSingle
  Caption = 'Buttons'
  ClientHeight = 100
  ClientWidth = 300
  Position = poScreenCenter
  Visible = True
  OnCreate = FormCreate
  object btnC: TButton
    Left = 200
    Top = 8
    Width = 80
    Height = 30
    Caption = 'C'
    TabOrder = 2
    OnClick = ButtonClick
  end
  object btnA: TButton
    Left = 8
    Top = 8
    Width = 80
    Height = 30
    Caption = 'A'
    TabOrder = 0
    OnClick = ButtonClick
  end
  object btnB: TButton
    Left = 100
    Top = 8
    Width = 80
    Height = 30
    Caption = 'B'
    Enabled = False
    TabOrder = 1
    OnClick = FailingClick
  end
  object lbText: TLabel
    Left = 8
    Top = 60
    Width = 280
    Height = 13
    Caption = 'Label'
  end
end
)";

class GuiTest : public ::testing::Test {
 protected:
  // Clears the failure texts so that one test's failures never reach the next test's form.
  ~GuiTest() override {
    gCreateFailure.clear();
    gDestroyFailure.clear();
  }

  TTestForm* CreateTestForm(std::string_view description) { return test::CreateTestForm(application_, description); }

  TApplication application_;
};

}  // namespace velmor::test
