// The program's entry point: serves a message box when this copy of the
// program was started only to show one, then hands the command line and
// the shell's services to the game's entry function.

#include <string>

#include "engine/app/EngineRun.h"
#include "engine/app/GameDataCheck.h"
#include "game/puzzle/RunGame.h"
#include "game/shell/ShellServices.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBoxProcess.h"

int main(int argc, char** argv) {
  // A standard stream the program was started without takes nothing of its
  // own with it (see DebugOutput.h).
  platform::OpenMissingStandardStreams();
  // A box process shows its box and ends here, before anything of the
  // player's is touched. Nothing runs before main that touches the user
  // folder or the terminal (static objects only set themselves up).
  platform::ServeMessageBoxProcess(argc, argv);
  // Started from the wrong folder: say so before any window opens.
  if (!GameDataFound()) return 1;
  EngineRunOptions options;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) options.commandLine += ' ';
    options.commandLine += argv[i];
  }
  ShellServices services;
  return RunGame(services, std::move(options));
}
