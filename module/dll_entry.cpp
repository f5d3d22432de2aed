#include <windows.h>

// Called by Windows on process and thread attach and detach.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
