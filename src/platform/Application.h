#pragma once
// The application object: the hidden application window, the title and icon,
// the forms it owns, the message loop and the exception dialog.
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/Forms.h"
#include "platform/Window.h"

namespace velmor {

class TApplication : public Window {
 public:
  // Sets Application; the destructor clears it once the last form is gone.
  // Throws when the executable's path cannot be had: the launcher finds
  // Velmor.jar beside itself.
  TApplication();
  ~TApplication() override;

  // The executable's full path, read once at start-up.
  const Text ExeName;
  // Taken from the executable's file name (see DefaultTitle).
  Text Title;
  // Set before the main form is created: the main form then owns the
  // taskbar button and the application window stays out of the taskbar and
  // the task switcher.
  bool MainFormOnTaskBar = false;

  HICON Icon() const { return icon_; }
  TForm* MainForm() const { return mainForm_; }
  bool Terminated() const { return terminated_; }

  void Initialize() {}
  // Creates the form from its resource, runs its OnCreate and shows it when
  // the resource says so. The first form created is the main form.
  template <class T>
  void CreateForm(T*& reference);
  // Shows the main form, then handles messages until the quit request has
  // been seen.
  void Run();
  // Handles every pending message, then returns. A quit request only marks
  // the application as terminating.
  void ProcessMessages();
  void Terminate();
  // Shows the exception in flight in the exception dialog; call only inside
  // a catch.
  void HandleException() noexcept;

 private:
  void AdoptForm(std::unique_ptr<TForm> owned);
  bool ProcessMessage();
  // The window that owns the exception dialog.
  HWND DialogOwner() const;

  HICON icon_ = nullptr;
  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object, from its construction to the end of its
// destruction.
extern TApplication* Application;

// The process's start-up and end: creates the application, runs the program
// block and frees the forms and the application. A failure that leaves the
// block is shown in an "Application Error" box and gives exit code 1;
// otherwise the exit code is 0.
int RunProgram(void (*block)());

// The title the application takes from its executable's file name: without
// the directory, cut at the first full stop, every character after the first
// in lower case.
Text DefaultTitle(const Text& executablePath);

template <class T>
void TApplication::CreateForm(T*& reference) {
  auto form = std::make_unique<T>();
  reference = form.get();
  try {
    AdoptForm(std::move(form));
  } catch (...) {
    reference = nullptr;
    throw;
  }
}

}  // namespace velmor
