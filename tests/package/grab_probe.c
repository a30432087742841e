/* grab_probe [SECONDS]: exit 0 once another client holds every keyboard, as Keywarden does.
 * It adds a keyboard of its own (a master device with its XTEST keyboard) and tries to grab
 * that keyboard until the grab is refused as already taken; exit 1 when that does not happen
 * within SECONDS (10), 2 when there is no display. */
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const char kMaster[] = "grab probe";

static int findDevice(Display* display, const char* name) {
  int count = 0, id = -1;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  for (int i = 0; i < count; ++i)
    if (strcmp(devices[i].name, name) == 0) id = devices[i].deviceid;
  XIFreeDeviceInfo(devices);
  return id;
}

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 10;
  Display* display = XOpenDisplay(NULL);
  int opcode, event, error, major = 2, minor = 0;
  if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    fprintf(stderr, "grab_probe: no display with XInput 2\n");
    return 2;
  }
  XIAddMasterInfo add = {XIAddMaster, (char*)kMaster, True, True};
  XIChangeHierarchy(display, (XIAnyHierarchyChangeInfo*)&add, 1);
  XSync(display, False);
  const int keyboard = findDevice(display, "grab probe XTEST keyboard");
  const int master = findDevice(display, "grab probe keyboard");
  if (keyboard < 0 || master < 0) {
    fprintf(stderr, "grab_probe: the probe's keyboard was not made\n");
    return 2;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {0};
  XISetMask(bits, XI_KeyPress);
  XIEventMask mask = {keyboard, sizeof bits, bits};
  int held = 0;
  const struct timespec pause = {0, 100 * 1000 * 1000};
  for (double waited = 0; waited < seconds && !held; waited += 0.1) {
    const Status status = XIGrabDevice(display, keyboard, DefaultRootWindow(display), CurrentTime,
                                       None, XIGrabModeAsync, XIGrabModeAsync, False, &mask);
    if (status == AlreadyGrabbed) {
      held = 1;
    } else {
      if (status == GrabSuccess) XIUngrabDevice(display, keyboard, CurrentTime);
      XSync(display, False);
      nanosleep(&pause, NULL);
    }
  }
  XIRemoveMasterInfo remove = {XIRemoveMaster, master, XIFloating, 0, 0};
  XIChangeHierarchy(display, (XIAnyHierarchyChangeInfo*)&remove, 1);
  XCloseDisplay(display);
  puts(held ? "the keyboards are held" : "the keyboards are free");
  return held ? 0 : 1;
}
