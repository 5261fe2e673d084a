// fuzz/platform_fuzz.cpp — the platform layer of the fuzz targets: every handle
// lives in memory and the end of the process is thrown back to the target.
#include "fuzz/platform_fuzz.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "textio/end.h"
#include "textio/platform.h"

namespace fuzzplatform {

namespace {

constexpr textio::platform::Handle FIRST_FILE_HANDLE = 10;
constexpr const char* NULL_DEVICE = "/dev/null";

struct OpenFile {
  std::string name;  // empty for the null device
  std::size_t position = 0;
};

struct State {
  Console console;
  std::size_t inputPosition = 0;  // a file's offset; a pipe's head (bytes taken)
  std::size_t arrived = 0;        // a pipe's: bytes its writer has written
  std::size_t lookedAt = 0;       // a pipe's: bytes up to which the reader has looked
  std::size_t delivery = 0;       // the next of console.deliveries
  std::size_t largestRead = 0;
  std::size_t reads = 0, looks = 0, takes = 0;  // calls on standard input
  bool refused = false;                         // a look was unsupported: the pipe is only read
  bool takeAfterStall = false;                  // the reader is to take what a stalled look left waiting
  bool failureCame = false, failureCameAtEnd = false;
  std::string out, err, printer;
  std::map<std::string, std::string> files;
  std::map<textio::platform::Handle, OpenFile> open;
  textio::platform::Handle nextHandle = FIRST_FILE_HANDLE;
  std::size_t fileBytesAllowed = static_cast<std::size_t>(-1);
  std::size_t fileBytesStored = 0;
  int argumentCount = 0;
  char** arguments = nullptr;
};

State state;

}  // namespace

void reset(const Console& console) {
  int count = state.argumentCount;
  char** vector = state.arguments;
  state = State{};
  state.console = console;
  state.argumentCount = count;
  state.arguments = vector;
}

void addFile(const std::string& name, std::string_view content) { state.files[name] = std::string(content); }
void failFileWritesAfter(std::size_t bytes) { state.fileBytesAllowed = bytes; }

const std::string& standardOutput() { return state.out; }
const std::string& standardError() { return state.err; }
const std::map<std::string, std::string>& files() { return state.files; }
std::size_t inputLeft() { return state.console.input.size() - state.inputPosition; }
std::size_t consumedLength() { return state.inputPosition; }
std::size_t largestReadAsked() { return state.largestRead; }
bool inputFailureCame() { return state.failureCame; }
bool inputFailureCameAtEnd() { return state.failureCameAtEnd; }
int openFileHandles() { return static_cast<int>(state.open.size()); }

}  // namespace fuzzplatform

namespace {

using fuzzplatform::state;

std::size_t nextDelivery() {
  const std::vector<std::size_t>& sizes = state.console.deliveries;
  if (sizes.empty()) return static_cast<std::size_t>(-1);
  std::size_t size = sizes[std::min(state.delivery, sizes.size() - 1)];
  ++state.delivery;
  return std::max<std::size_t>(size, 1);
}

// The pipe's writer writes its next piece; false when it has written all and gone.
bool writeMore() {
  const std::size_t size = state.console.input.size();
  if (state.arrived == size) return false;
  state.arrived += std::min(nextDelivery(), size - state.arrived);
  return true;
}

textio::platform::InputKind kindOfInput() {
  return state.console.keyboard ? textio::platform::InputKind::keyboard : state.console.redirected;
}

void noteFailure() {
  if (state.failureCame) return;
  state.failureCame = true;
  state.failureCameAtEnd = textio::endInProgress();
}

// Whether the console's failure is `kind` and due at the `call`-th call of its
// kind: at exactly that one, or (`onwards`) at it and every later one.
bool failureDue(fuzzplatform::InputFailure::Kind kind, std::size_t call, bool onwards = false) {
  const fuzzplatform::InputFailure& failure = state.console.failure;
  return failure.kind == kind && (onwards ? call >= failure.at : call == failure.at);
}

}  // namespace

namespace textio::platform {

std::ptrdiff_t readBytes(Handle handle, char* into, std::size_t count) {
  if (handle != STDIN) return -1;
  state.largestRead = std::max(state.largestRead, count);
  // A pipe is only looked into and taken from, unless it cannot be looked
  // into; everything else is read.
  FUZZ_CHECK(kindOfInput() != InputKind::pipe || state.refused, "a pipe read as if it could not be looked into");
  if (failureDue(fuzzplatform::InputFailure::readFails, ++state.reads)) {
    noteFailure();
    return -1;
  }
  const std::string& input = state.console.input;
  std::size_t left = input.size() - state.inputPosition;
  std::size_t give = std::min(count, left);
  if (!state.console.keyboard) give = std::min(give, nextDelivery());
  if (state.console.keyboard) {
    // A terminal hands over one line per read, or as much of it as was asked.
    const char* start = input.data() + state.inputPosition;
    const void* lf = std::memchr(start, '\n', give);
    if (lf != nullptr) give = static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1;
  }
  std::memcpy(into, input.data() + state.inputPosition, give);
  state.inputPosition += give;
  return static_cast<std::ptrdiff_t>(give);
}

WriteFailure writeBytes(Handle handle, const char* bytes, std::size_t count) {
  switch (handle) {
    case STDOUT: state.out.append(bytes, count); return WriteFailure::none;
    case STDERR: state.err.append(bytes, count); return WriteFailure::none;
    case STDPRN: state.printer.append(bytes, count); return WriteFailure::none;
    default: break;
  }
  auto found = state.open.find(handle);
  if (found == state.open.end()) return WriteFailure::refused;
  fuzzplatform::OpenFile& file = found->second;
  if (file.name.empty()) return WriteFailure::none;
  if (count > 0 && state.fileBytesStored + count > state.fileBytesAllowed) return WriteFailure::diskFull;
  state.fileBytesStored += count;
  std::string& content = state.files[file.name];
  if (content.size() < file.position + count) content.resize(file.position + count);
  std::memcpy(content.data() + file.position, bytes, count);
  file.position += count;
  return WriteFailure::none;
}

bool isCharacterDevice(Handle handle) {
  if (handle == STDIN || handle == STDOUT) return state.console.keyboard;
  if (handle == STDERR || handle == STDPRN) return true;
  auto found = state.open.find(handle);
  return found != state.open.end() && found->second.name.empty();
}

InputKind inputKind(Handle handle) { return handle == STDIN ? kindOfInput() : InputKind::other; }

// The writer writes on whenever the reader waits for more, unless the
// console's failure makes it wait for its bytes to be taken: the look is then
// stalled.
Peek peekBytes(Handle handle, char* into, std::size_t count, std::size_t beyond) {
  using fuzzplatform::InputFailure;
  if (handle != STDIN || kindOfInput() != InputKind::pipe) return {0, PeekOutcome::unsupported};
  state.largestRead = std::max(state.largestRead, count);
  const std::size_t look = ++state.looks;
  if (failureDue(InputFailure::lookRefused, look, true)) state.refused = true;
  if (state.refused) {
    noteFailure();
    return {0, PeekOutcome::unsupported};
  }
  if (failureDue(InputFailure::lookFails, look)) {
    noteFailure();
    return {0, PeekOutcome::failed};
  }
  const bool stalls =
      failureDue(InputFailure::looksStall, look, true) || failureDue(InputFailure::stalledTakeFails, look, true);
  for (;;) {
    const std::size_t waiting = state.arrived - state.inputPosition;
    const bool wouldWait = waiting <= beyond && state.arrived < state.console.input.size();
    if (!wouldWait || (stalls && waiting > 0)) {
      const std::size_t copied = std::min(count, waiting);
      std::memcpy(into, state.console.input.data() + state.inputPosition, copied);
      state.lookedAt = std::max(state.lookedAt, state.inputPosition + copied);
      if (wouldWait) {
        noteFailure();
        state.takeAfterStall = true;
        return {copied, PeekOutcome::stalled};
      }
      return {copied, copied > beyond ? PeekOutcome::more : PeekOutcome::ended};
    }
    writeMore();
  }
}

bool takeBytes(Handle handle, std::size_t count) {
  FUZZ_CHECK(handle == STDIN && kindOfInput() == InputKind::pipe, "bytes taken from an input that is no pipe");
  FUZZ_CHECK(!state.refused, "bytes taken from a pipe that is being read");
  // A read of bytes not yet seen would wait for them or take what it must not.
  FUZZ_CHECK(state.inputPosition + count <= state.lookedAt, "bytes taken from a pipe before they were looked at");
  const bool afterStall = std::exchange(state.takeAfterStall, false);
  if (failureDue(fuzzplatform::InputFailure::takeFails, ++state.takes) ||
      (afterStall && state.console.failure.kind == fuzzplatform::InputFailure::stalledTakeFails)) {
    noteFailure();
    return false;
  }
  state.inputPosition += count;
  return true;
}

void setBack(Handle handle, std::size_t count) {
  FUZZ_CHECK(handle == STDIN && kindOfInput() == InputKind::file, "an offset set back on an input that is no file");
  FUZZ_CHECK(count <= state.inputPosition, "an offset set back before the start of the file");
  state.inputPosition -= count;
}

bool isOpen(Handle handle) {
  return (handle >= STDIN && handle <= STDPRN) || state.open.count(handle) != 0;
}

bool fileExists(const char* path) { return state.files.count(path) != 0; }

namespace {

OpenResult openHandle(std::string name) {
  if (state.open.size() >= 16) return {NO_HANDLE, OpenFailure::tooManyFiles};
  Handle handle = state.nextHandle++;
  state.open[handle] = fuzzplatform::OpenFile{std::move(name), 0};
  return {handle, OpenFailure::none};
}

bool validName(const char* path) { return path[0] != '\0' && std::strchr(path, '/') == nullptr; }

}  // namespace

OpenResult openExisting(const char* path) {
  if (!validName(path) || state.files.count(path) == 0) return {NO_HANDLE, OpenFailure::notFound};
  return openHandle(path);
}

OpenResult createNew(const char* path) {
  if (!validName(path)) return {NO_HANDLE, OpenFailure::notFound};
  if (state.files.count(path) != 0) return {NO_HANDLE, OpenFailure::exists};
  state.files[path];
  return openHandle(path);
}

OpenResult openDevice(const char* path) {
  if (std::strcmp(path, fuzzplatform::NULL_DEVICE) != 0) return {NO_HANDLE, OpenFailure::notFound};
  return openHandle("");
}

WriteFailure truncateToZero(Handle handle) {
  auto found = state.open.find(handle);
  if (found == state.open.end()) return WriteFailure::refused;
  if (!found->second.name.empty()) state.files[found->second.name].clear();
  found->second.position = 0;
  return WriteFailure::none;
}

void closeHandle(Handle handle) { state.open.erase(handle); }

bool canonicalPath(const char* name, char* into, std::size_t capacity) {
  constexpr std::string_view ROOT = "/fuzz/";
  std::size_t length = std::strlen(name);
  if (ROOT.size() + length + 1 > capacity) return false;
  std::memcpy(into, ROOT.data(), ROOT.size());
  std::memcpy(into + ROOT.size(), name, length + 1);
  return true;
}

void setArguments(int count, char** vector) {
  state.argumentCount = count;
  state.arguments = vector;
}

// Nothing to switch off: the in-memory handles have no broken pipes.
void reportBrokenPipes() {}

int argumentCount() { return state.argumentCount; }

const char* argument(int index) {
  if (index < 0 || index >= state.argumentCount) return nullptr;
  return state.arguments[index];
}

bool hasFloatingPointUnit() { return true; }

// No handler of our own: an unmasked x87 exception in the code under test
// reaches the fuzzer as a deadly signal, which is the finding it should be.
void armFloatingPointTraps(FaultHandler) {}

void exitProcess(int code) { throw fuzzplatform::ProcessExit{code}; }

}  // namespace textio::platform
