/*
 * Windows entry point: it restricts DLL search first, then passes the application's start-up, form
 * creation and run loop to RunProgram.
 */
#include <windows.h>

#include "main/Main.h"
#include "platform/Application.h"
#include "platform/DllSearch.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace velmor;
  RestrictDllSearchToSystem();
  return RunProgram([] {
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    Application->Run();
  });
}
