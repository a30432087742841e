/* A second copy of a program using InputPilot: installs it and prints 1 or 0. "stay" then
 * waits for a line on standard input, "crash" ends without uninstalling or running exit
 * handlers, "exit" returns from main (exit handlers run), "uninstall" uninstalls first. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "inputpilot/inputpilot.h"

int main(int argc, char** argv) {
  const char* how = argc > 1 ? argv[1] : "uninstall";
  printf("%d\n", InstallInputPilot(7) ? 1 : 0);
  fflush(stdout);
  if (strcmp(how, "crash") == 0) _exit(0);
  if (strcmp(how, "stay") == 0) {
    char line[8];
    if (!fgets(line, sizeof line, stdin)) return 0;
  }
  if (strcmp(how, "uninstall") == 0) UninstallInputPilot();
  return 0;
}
