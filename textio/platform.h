// textio/platform.h — the only door to the operating system, and to the floating-point
// unit's control and status words and its fault traps.
// Everything else in the library speaks of handles, records and units; the calls
// below are the few services it needs, each safe to use from the fault handler
// unless its comment says otherwise. The unit's arithmetic instructions are no
// service of the system: the functions use them where they compute (numeric.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace textio::platform {

using Handle = int;
constexpr Handle STDIN = 0;
constexpr Handle STDOUT = 1;
constexpr Handle STDERR = 2;
constexpr Handle STDPRN = 4;  // the printer handle, when the caller opened one
constexpr Handle NO_HANDLE = -1;

// Bytes in and out. readBytes gives the count read (0 at end of file) or -1.
std::ptrdiff_t readBytes(Handle handle, char* into, std::size_t count);

enum class WriteFailure { none, diskFull, refused };
// Writes all the bytes, retrying short writes; tells how it failed.
WriteFailure writeBytes(Handle handle, const char* bytes, std::size_t count);

bool isCharacterDevice(Handle handle);
bool isOpen(Handle handle);

// What an input handle is: the keyboard (any character device, which hands over
// a line per read), a regular file (whose offset can be set back), a pipe or
// FIFO (whose waiting bytes can be copied without taking them), or anything else.
enum class InputKind { keyboard, file, pipe, other };
InputKind inputKind(Handle handle);

// Pipes only. Copies the bytes waiting at the head of the pipe, up to `count`,
// into `into` without taking them, once more than `beyond` are waiting (more),
// or the writer has gone (ended: all that is left), or nothing has come for a
// while with `beyond` bytes waiting (stalled: a writer may be waiting for them
// to be taken). With `beyond` 0 it waits as a read would. `unsupported`: this
// handle cannot be looked into; nothing was copied.
enum class PeekOutcome { more, ended, stalled, failed, unsupported };
struct Peek {
  std::size_t count = 0;
  PeekOutcome outcome = PeekOutcome::failed;
};
Peek peekBytes(Handle handle, char* into, std::size_t count, std::size_t beyond);
// Takes (reads and drops) `count` bytes known to be waiting; false when a read failed.
bool takeBytes(Handle handle, std::size_t count);
// Files: moves the offset back by `count` bytes, to give them to the next reader.
void setBack(Handle handle, std::size_t count);

// Files and devices, for the report connection.
enum class OpenFailure { none, accessDenied, exists, notFound, tooManyFiles, other };
struct OpenResult {
  Handle handle = NO_HANDLE;
  OpenFailure failure = OpenFailure::none;
};
bool fileExists(const char* path);
OpenResult openExisting(const char* path);  // read-write, no truncation
OpenResult createNew(const char* path);     // fails if the file has appeared meanwhile
OpenResult openDevice(const char* path);    // read-write; never waits for a line
WriteFailure truncateToZero(Handle handle);
void closeHandle(Handle handle);
// A canonical absolute form of a file name, for telling two names of one file
// apart; false when none can be formed. Not for the fault handler.
bool canonicalPath(const char* name, char* into, std::size_t capacity);

// The command line as the shell split it.
void setArguments(int count, char** vector);
// A write to a reader that went away fails as a refused write instead of
// ending the process unreported. Not for the fault handler.
void reportBrokenPipes();
int argumentCount();
const char* argument(int index);

// The x87 unit.
bool hasFloatingPointUnit();
// The control word's documented fields (masks, precision, rounding, infinity).
std::uint16_t controlWord();
// Loading the control word first delivers an unmasked exception still pending.
void setControlWord(std::uint16_t word);
std::uint16_t statusWord();
// Drops the exception flags, after delivering an unmasked exception still
// pending: a fault is never lost by clearing.
void clearFloatingPointExceptions();
void resetFloatingPointUnit();
// Unmasked x87 exceptions end up in onFault with the unit's status and control
// words as they were when the exception was raised, and the opcode of the
// instruction that raised it (its 11 significant bits: the low three bits of
// the first byte, then the second byte). onFault must not return.
using FaultHandler = void (*)(std::uint16_t statusWord, std::uint16_t controlWord, std::uint16_t opcode);
void armFloatingPointTraps(FaultHandler onFault);

[[noreturn]] void exitProcess(int code);

}  // namespace textio::platform
