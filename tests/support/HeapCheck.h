// The Windows test programs' heap check (HeapCheck_win32.cpp, linked into every one of them).
#pragma once

// Every heap of the process passes the system's validation.
bool AllHeapsValid();
// The system's heap debugging (guard patterns past each block and in freed blocks) is on.
bool HeapDebuggingOn();
// The run asks for it (ZOLV_HEAP_CHECKS=required): without it the program fails at once.
bool HeapChecksRequired();
