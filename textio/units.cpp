// textio/units.cpp — the console units, the unit table, the implicit
// connection of report files and devices, and the closing of the units.
#include "textio/units.h"

#include <algorithm>
#include <cstring>

#include "textio/end.h"
#include "textio/inputlines.h"
#include "textio/message.h"
#include "textio/platform.h"

namespace textio {

namespace {

// consoleUnits[0] serves input (and output too, when both standard handles are
// character devices); consoleUnits[1] serves output when either is redirected.
IoUnit consoleUnits[2];
bool consoleShared = false;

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

constexpr std::size_t NAME_LIMIT = 80;     // bytes of an argument's name, blanks around it aside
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

Error openErrorOf(platform::OpenFailure failure) {
  switch (failure) {
    case platform::OpenFailure::accessDenied: return Error::accessDenied;
    case platform::OpenFailure::exists: return Error::fileExists;
    case platform::OpenFailure::notFound: return Error::fileNotFound;
    case platform::OpenFailure::tooManyFiles: return Error::tooManyOpenFiles;
    case platform::OpenFailure::other: case platform::OpenFailure::none: break;
  }
  return Error::openRefused;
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
  Message question;
  question.add(QUESTION).add("UNIT ").addNumber(number).add("? ");
  question.writeTo(platform::STDOUT);
}

// A name longer than the bytes that count is refused before anything is
// opened: cut, it could name another file or folder. The report shows as much
// of it as a unit's name holds, which is how the report of a cut name that
// could not be opened showed it.
[[noreturn]] void refuseLongName(std::string_view name) {
  runTimeError(Error::fileNotFound, Statement::open, trimBlanks(name.substr(0, IoUnit::NAME_CAPACITY - 1)));
}

// Where the name comes from: the next command-line argument, else (and when
// that argument is blank) the answer to the question, asked until it is not.
std::size_t chooseName(int number, char (&name)[ANSWER_LIMIT + 1]) {
  std::string_view chosen;
  if (const char* argument = platform::argument(nextArgument)) {
    ++nextArgument;
    chosen = trimBlanks(argument);
    if (chosen.size() > NAME_LIMIT) refuseLongName(chosen);
  } else {
    endOpenLine();
  }
  char answer[ANSWER_LIMIT];
  while (chosen.empty()) {
    askForName(number);
    // No name yet: an end of input is reported with an empty one.
    bool nameGoesOn = false;
    std::size_t length = readNameLine(consoleInput(), answer, sizeof answer, std::string_view(answer, 0), &nameGoesOn);
    chosen = trimBlanks(std::string_view(answer, std::min(length, sizeof answer)));
    if (nameGoesOn) refuseLongName(chosen);
  }
  std::memmove(name, chosen.data(), chosen.size());
  name[chosen.size()] = '\0';
  return chosen.size();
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
        runTimeError(Error::alreadyConnected, Statement::open, connected);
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
    runTimeError(Error::tooManyUnits, Statement::open, connected);
  }
  if (failed) runTimeError(openErrorOf(opened.failure), Statement::open, connected);

  slot->number = number;
  slot->onConsole = onConsole;
  slot->ownsHandle = ownsHandle;
  slot->unit = unit;
  slot->used = true;
  return unitOf(*slot, direction);
}

// Slots 1 to 20 in order: each unit's bytes written out, its handle closed
// unless it is a standard one, its slot freed. A failure is reported as a
// CLOSE error and the closing goes on; false when one failed.
bool closeAllUnits() {
  bool closed = true;
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    IoUnit& unit = slot.unit;
    if (!slot.onConsole) {
      platform::WriteFailure failure = flushForClose(unit);
      if (failure != platform::WriteFailure::none) {
        reportRunTimeError(writeErrorOf(failure), Statement::close, unit.unitName());
        closed = false;
      }
      if (slot.ownsHandle) platform::closeHandle(unit.handle);
    }
    slot.used = false;
  }
  return closed;
}

// What every end of the process does with the units: the connected ones are
// closed, then the console's open line is ended. Standard handles are never
// closed.
bool endUnits() {
  const bool closed = closeAllUnits();
  endOpenLine();
  return closed;
}

void initConsoleUnit(IoUnit& unit, platform::Handle handle) {
  unit = IoUnit{};
  unit.setName("CON");
  unit.handle = handle;
  unit.kind = IoUnit::Kind::terminal;
  unit.capacity = IoUnit::TERMINAL_BUFFER;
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

void startConsole(int argc, char** argv) {
  platform::setArguments(argc, argv);
  // A new command line: its first argument names the first unit connected.
  nextArgument = 1;
  consoleShared = platform::isCharacterDevice(platform::STDIN) &&
                  platform::isCharacterDevice(platform::STDOUT);
  initConsoleUnit(consoleUnits[0], consoleShared ? platform::STDOUT : platform::STDIN);
  initConsoleUnit(consoleUnits[1], platform::STDOUT);
  // Registered first, so run last: standard input is settled after the report
  // and the console are complete, even where that must wait for the input's writer.
  startInputLines();
  atEnd(endUnits);
}

IoUnit& consoleInput() { return consoleUnits[0]; }

IoUnit& consoleOutput() { return consoleShared ? consoleUnits[0] : consoleUnits[1]; }

void endOpenLine() {
  if (consoleOutput().lineOpen) platform::writeBytes(platform::STDOUT, "\r\n", 2);
}

}  // namespace textio
