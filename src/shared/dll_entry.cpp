// Built into the Windows DLL only. The entry point accepts every notification
// and does no work: nothing of the library runs before the host's first call.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
