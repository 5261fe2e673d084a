// textio/units.cpp — the unit table, the implicit connection of report files
// and devices, and the record storage of file units.
#include "textio/units.h"

#include <algorithm>
#include <cstring>

#include "textio/platform.h"

namespace textio {

namespace {

// Slots 1 to 20 of the unit table; slot 0, the console `*`, is the console
// units themselves. A slot on the console device keeps its number and name
// here, but its statements are served by the console unit.
struct Slot {
  bool used = false;
  int number = 0;
  bool onConsole = false;
  bool ownsHandle = false;  // opened by the connection, so closed at the end
  IoUnit unit;
};

constexpr int SLOT_COUNT = 20;
Slot slots[SLOT_COUNT];
int nextArgument = 1;  // argument 0 is the program itself

constexpr std::size_t NAME_LIMIT = 80;     // bytes of an argument used as a name
constexpr std::size_t ANSWER_LIMIT = 81;   // bytes of a typed answer
constexpr std::size_t PATH_CAPACITY = 4096;

constexpr std::string_view QUESTION = "File name missing or blank - please enter file name\r\n";

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// How each device name is bound here: the console and standard error are the
// standard handles; the printer is handle 4 when the caller opened one;
// everything else is a device file opened by name.
enum class Binding { console, standardError, printer, byName };

struct Device {
  std::string_view name;
  Binding binding;
  const char* path;           // for Binding::byName, and the printer without handle 4
  std::string_view openedAs;  // the name the unit takes; empty: as written
};

constexpr Device DEVICES[] = {
    {"CON", Binding::console, nullptr, {}},
    {"USER", Binding::console, nullptr, {}},
    {"ERR", Binding::standardError, nullptr, {}},
    {"PRN", Binding::printer, "/dev/lp0", {}},
    {"LPT1", Binding::printer, "/dev/lp0", {}},
    {"LPT2", Binding::byName, "/dev/lp1", {}},
    {"LPT3", Binding::byName, "/dev/lp2", {}},
    {"LPT4", Binding::byName, "/dev/lp3", {}},
    {"NUL", Binding::byName, "/dev/null", {}},
    {"COM1", Binding::byName, "/dev/ttyS0", "COM1"},
    {"AUX", Binding::byName, "/dev/ttyS0", "COM1"},
    {"LINE", Binding::byName, "/dev/ttyS0", "COM1"},
};

// The device a name stands for, matched on its base name (before the last
// "."), any case; nullptr for a file.
const Device* deviceNamed(std::string_view name) {
  std::size_t dot = name.rfind('.');
  std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  if (base.size() != 3 && base.size() != 4) return nullptr;
  for (const Device& device : DEVICES)
    if (sameIgnoringCase(base, device.name)) return &device;
  return nullptr;
}

std::string_view finalComponent(std::string_view name) {
  std::size_t cut = name.find_last_of(":\\/");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Two names denote one file when their last components and their canonical
// forms agree, letter case aside. A name with no canonical form (its
// directory is missing) is no file that is open.
bool sameFile(const char* a, const char* b) {
  if (!sameIgnoringCase(finalComponent(a), finalComponent(b))) return false;
  char fullA[PATH_CAPACITY];
  char fullB[PATH_CAPACITY];
  if (!platform::canonicalPath(a, fullA, sizeof fullA) ||
      !platform::canonicalPath(b, fullB, sizeof fullB))
    return false;
  return sameIgnoringCase(fullA, fullB);
}

int openErrorOf(platform::OpenFailure failure) {
  switch (failure) {
    case platform::OpenFailure::accessDenied: return 6414;
    case platform::OpenFailure::exists: return 6415;
    case platform::OpenFailure::notFound: return 6416;
    case platform::OpenFailure::tooManyFiles: return 6417;
    case platform::OpenFailure::other: case platform::OpenFailure::none: break;
  }
  return 6412;
}

int writeErrorOf(platform::WriteFailure failure) {
  return failure == platform::WriteFailure::diskFull ? 6422 : 6421;
}

IoUnit& consoleFor(Direction direction) {
  // One unit serving both sides reads handle 0 and writes handle 1.
  IoUnit& unit = direction == Direction::output ? consoleOutput() : consoleInput();
  if (&consoleInput() == &consoleOutput())
    unit.handle = direction == Direction::output ? platform::STDOUT : platform::STDIN;
  return unit;
}

IoUnit& unitOf(Slot& slot, Direction direction) {
  return slot.onConsole ? consoleFor(direction) : slot.unit;
}

// The question, written straight to standard output: it is no record of the
// console unit and leaves its open-line state alone.
void askForName(int number) {
  char text[QUESTION.size() + 16];
  std::memcpy(text, QUESTION.data(), QUESTION.size());
  std::size_t used = QUESTION.size();
  std::memcpy(text + used, "UNIT ", 5);
  used += 5;
  char digits[8];
  std::size_t count = 0;
  long magnitude = number < 0 ? -static_cast<long>(number) : number;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (number < 0) text[used++] = '-';
  while (count > 0) text[used++] = digits[--count];
  std::memcpy(text + used, "? ", 2);
  used += 2;
  platform::writeBytes(platform::STDOUT, text, used);
}

// Where the name comes from: the next command-line argument, else (and when
// that argument is blank) the answer to the question, asked until it is not.
std::size_t chooseName(int number, char (&name)[ANSWER_LIMIT + 1]) {
  std::string_view chosen;
  if (const char* argument = platform::argument(nextArgument)) {
    ++nextArgument;
    chosen = trimBlanks(std::string_view(argument, std::min(std::strlen(argument), NAME_LIMIT)));
  } else {
    endOpenLine();
  }
  char answer[ANSWER_LIMIT];
  while (chosen.empty()) {
    askForName(number);
    // No name yet: an end of input is reported with an empty one.
    std::size_t length = readNameLine(answer, sizeof answer, std::string_view(answer, 0));
    chosen = trimBlanks(std::string_view(answer, std::min(length, sizeof answer)));
  }
  std::memmove(name, chosen.data(), chosen.size());
  name[chosen.size()] = '\0';
  return chosen.size();
}

void discardBuffer(IoUnit& unit) {
  unit.position = 0;
  unit.dirty = false;
}

// A failed write during a statement ends the run; the bytes of the buffer
// that could not be written are lost, so the close at the end does not try
// them again.
void writeOut(IoUnit& unit) {
  platform::WriteFailure failure = platform::writeBytes(unit.handle, unit.buffer.data(), unit.position);
  discardBuffer(unit);
  if (failure != platform::WriteFailure::none)
    runTimeError(writeErrorOf(failure), Statement::write, unit.unitName());
}

// Record bytes of a file unit go through its buffer, written whenever it is
// full. An existing file loses its old content just before the first byte.
void storeBytes(IoUnit& unit, std::string_view bytes) {
  if (unit.cutPending) {
    unit.cutPending = false;
    platform::WriteFailure failure = platform::truncateToZero(unit.handle);
    if (failure != platform::WriteFailure::none)
      runTimeError(writeErrorOf(failure), Statement::write, unit.unitName());
  }
  while (!bytes.empty()) {
    std::size_t count = std::min(unit.capacity - unit.position, bytes.size());
    std::memcpy(unit.buffer.data() + unit.position, bytes.data(), count);
    unit.position += count;
    unit.dirty = true;
    bytes.remove_prefix(count);
    if (unit.position == unit.capacity) writeOut(unit);
  }
}

// The implicit connection of an unconnected unit number. While it runs,
// failures are reported as OPEN statements.
IoUnit& connectUnit(int number, Direction direction) {
  char name[ANSWER_LIMIT + 1];
  std::size_t length = chooseName(number, name);
  std::string_view connected(name, length);

  if (sameIgnoringCase(connected, "USER")) connected = "CON";
  const Device* device = deviceNamed(connected);
  if (device != nullptr) {
    std::size_t dot = connected.rfind('.');
    if (dot != std::string_view::npos) connected = connected.substr(0, dot);
    if (!device->openedAs.empty()) connected = device->openedAs;
  }
  char path[ANSWER_LIMIT + 1];
  std::memcpy(path, connected.data(), connected.size());
  path[connected.size()] = '\0';

  const bool isNul = device != nullptr && device->name == "NUL";
  if (!isNul) {
    for (const Slot& slot : slots)
      if (slot.used && sameFile(slot.unit.name.data(), path))
        runTimeError(6413, Statement::open, connected);
  }
  // The unit record, its name and its buffer are static: nothing to allocate,
  // so there is no out-of-memory failure here.

  IoUnit unit;
  unit.setName(connected);
  bool onConsole = false;
  bool ownsHandle = false;
  platform::OpenResult opened;
  if (device != nullptr) {
    unit.kind = IoUnit::Kind::terminal;
    unit.capacity = IoUnit::TERMINAL_BUFFER;
    switch (device->binding) {
      case Binding::console:
        onConsole = true;
        break;
      case Binding::standardError:
        opened.handle = platform::STDERR;
        break;
      case Binding::printer:
        if (platform::isOpen(platform::STDPRN)) {
          opened.handle = platform::STDPRN;
          break;
        }
        [[fallthrough]];
      case Binding::byName:
        opened = platform::openDevice(device->path);
        ownsHandle = true;
        break;
    }
  } else {
    unit.kind = IoUnit::Kind::sequentialFile;
    unit.capacity = IoUnit::FILE_BUFFER;
    if (direction == Direction::input) {
      opened = platform::openExisting(path);
    } else if (platform::fileExists(path)) {
      opened = platform::openExisting(path);
      unit.cutPending = true;
    } else {
      opened = platform::createNew(path);
    }
    ownsHandle = true;
  }
  const bool failed = opened.failure != platform::OpenFailure::none;
  unit.handle = opened.handle;

  Slot* slot = std::find_if(std::begin(slots), std::end(slots), [](const Slot& s) { return !s.used; });
  if (slot == std::end(slots)) {
    if (ownsHandle && !failed) platform::closeHandle(opened.handle);
    runTimeError(6418, Statement::open, connected);
  }
  if (failed) runTimeError(openErrorOf(opened.failure), Statement::open, connected);

  slot->number = number;
  slot->onConsole = onConsole;
  slot->ownsHandle = ownsHandle;
  slot->unit = unit;
  slot->used = true;
  return unitOf(*slot, direction);
}

}  // namespace

IoUnit& resolveUnit(int number, Direction direction) {
  if (number == CONSOLE_UNIT || number == 0) return consoleFor(direction);
  if (number == 5) return consoleFor(Direction::input);
  if (number == 6) return consoleFor(Direction::output);
  for (Slot& slot : slots)
    if (slot.used && slot.number == number) return unitOf(slot, direction);
  return connectUnit(number, direction);
}

void putRecordBytes(IoUnit& unit, std::string_view bytes) {
  if (unit.kind == IoUnit::Kind::terminal)
    terminalPut(unit, bytes);
  else
    storeBytes(unit, bytes);
}

void endRecord(IoUnit& unit) {
  if (unit.kind == IoUnit::Kind::terminal)
    terminalEndRecord(unit);
  else
    storeBytes(unit, "\r\n");
}

bool closeAllUnits() {
  bool closed = true;
  auto fail = [&](platform::WriteFailure failure, const IoUnit& unit) {
    if (failure == platform::WriteFailure::none) return;
    reportRunTimeError(writeErrorOf(failure), Statement::close, unit.unitName());
    closed = false;
  };
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    IoUnit& unit = slot.unit;
    if (!slot.onConsole) {
      if (unit.kind == IoUnit::Kind::sequentialFile) {
        if (unit.dirty) fail(platform::writeBytes(unit.handle, unit.buffer.data(), unit.position), unit);
      } else {
        // A terminal sends every record as it ends: bytes left over belong to
        // a statement that was cut short, as on the console, and are dropped.
        if (unit.lineOpen) fail(platform::writeBytes(unit.handle, "\r\n", 2), unit);
      }
      discardBuffer(unit);
      if (slot.ownsHandle) platform::closeHandle(unit.handle);
    }
    slot.used = false;
  }
  return closed;
}

}  // namespace textio
