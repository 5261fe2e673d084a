// fuzz/formattedwrite_fuzz.cpp — the layout walker on generated layouts and
// value lists, writing to a report file (created or replacing an old one, the
// disk possibly filling up) or to the console. The records expected are worked
// out here by a plain model of the walk; each field's text is formatFixed's,
// which has its own target, except that a value that is not finite must fill
// its field with asterisks.
//
// Input: a flags byte (bit 0 console, bit 1 an old report exists, bit 2 the
// console is a keyboard, bit 3 the disk fills up, bit 4 the name is asked
// for, bit 5 the answer is longer than a name can be), an item count, the items, the reversion byte, a value count and the
// values' bit patterns. A Fixed item's width byte gives 1 to 24, or from 240
// on the widths 60 to 120 that pass the walker's field space on the stack; the
// reversion point is any item when there is a Fixed one, so it may lie past
// the last of them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_run.h"
#include "fuzz/platform_fuzz.h"
#include "textio/format.h"
#include "textio/units.h"

namespace {

constexpr int REPORT_UNIT = 2;
constexpr const char* REPORT_NAME = "report.txt";
constexpr std::uint8_t WIDE_FROM = 240;  // width bytes from here give the wide fields
constexpr std::size_t LONG_ANSWER_PAD = 90;  // bytes before the report's name in a long answer
constexpr const char* NAME_QUESTION = "File name missing or blank - please enter file name\r\n";

char programName[] = "mtforward";
char reportArgument[] = "report.txt";
char* withArgument[] = {programName, reportArgument, nullptr};
char* withoutArgument[] = {programName, nullptr};

struct Walk {
  std::vector<std::string> records;  // ended records
  std::string current;               // the record being built
  bool noFieldForValue = false;      // F6206
};

// The walk as the layout rules give it, fields rendered by formatFixed.
Walk modelWalk(const std::vector<textio::FormatItem>& items, int reversion, const std::vector<float>& values) {
  Walk walk;
  std::size_t pending = 0, index = 0;
  int left = 0;
  const textio::FormatItem* field = nullptr;
  auto endRecord = [&] {
    pending = 0;
    walk.records.push_back(walk.current);
    walk.current.clear();
  };
  // Interprets items up to the next Fixed one; false at the end of the list.
  auto advance = [&]() -> bool {
    while (index < items.size()) {
      const textio::FormatItem& item = items[index];
      switch (item.kind) {
        case textio::FormatItem::Literal:
          walk.current.append(pending, ' ');
          pending = 0;
          walk.current.append(item.text);
          break;
        case textio::FormatItem::Skip: pending += static_cast<std::size_t>(item.columns); break;
        case textio::FormatItem::NewRecord: endRecord(); break;
        case textio::FormatItem::Fixed: return true;
      }
      ++index;
    }
    return false;
  };
  for (float value : values) {
    if (left > 0) {
      --left;
    } else {
      // A layout that reverts past its last Fixed item finds no field there.
      bool reverted = false;
      while (!advance()) {
        if (reversion == textio::FormatSpec::NO_REVERSION || reverted) {
          walk.noFieldForValue = true;
          return walk;
        }
        endRecord();
        index = static_cast<std::size_t>(reversion);
        reverted = true;
      }
      field = &items[index];
      left = field->repeat - 1;
      ++index;
    }
    walk.current.append(pending, ' ');
    pending = 0;
    walk.current += std::isfinite(value) ? textio::formatFixed(value, field->width, field->decimals)
                                         : std::string(static_cast<std::size_t>(field->width), '*');
  }
  if (left == 0) advance();
  endRecord();
  return walk;
}

std::string fileBytes(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record + "\r\n";
  return bytes;
}

// What a terminal shows for the records, carriage control applied, and the
// line ended at the end of the run.
std::string terminalBytes(const std::vector<std::string>& records) {
  std::string shown;
  bool lineOpen = false;
  for (std::string record : records) {
    if (record.empty()) record = " ";
    switch (record[0]) {
      case '1': shown += std::string("\r\n\f\b \r", 6); break;
      case '+': shown += "\r"; break;
      case '0': shown += lineOpen ? "\r\n\r\n" : "\r\n"; break;
      default: if (lineOpen) shown += "\r\n"; break;
    }
    shown += record.substr(1);
    lineOpen = true;
  }
  if (lineOpen) shown += "\r\n";
  return shown;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzrun::Bytes bytes{data, size};
  std::uint8_t flags = bytes.next();
  bool toConsole = (flags & 1) != 0;
  bool oldReport = (flags & 2) != 0;
  bool keyboard = (flags & 4) != 0;
  bool diskFills = (flags & 8) != 0;
  bool askName = (flags & 16) != 0;
  bool longAnswer = (flags & 32) != 0;
  std::size_t diskRoom = static_cast<std::size_t>(bytes.next()) * 64;

  // The layout. Literal texts are kept in `texts`, sized first so that the
  // items' views into them stay put.
  std::size_t itemCount = bytes.next() % 13u;
  std::vector<std::string> texts(itemCount);
  std::vector<textio::FormatItem> items;
  int lastFixed = -1;
  for (std::size_t i = 0; i < itemCount; ++i) {
    std::uint8_t kind = bytes.next();
    switch (kind % 4) {
      case 0: {
        std::size_t length = 1 + bytes.next() % 6u;
        for (std::size_t j = 0; j < length; ++j) texts[i] += static_cast<char>(bytes.next());
        items.push_back(textio::literal(texts[i]));
        break;
      }
      case 1: items.push_back(textio::skip(1 + bytes.next() % 10)); break;
      case 2: items.push_back(textio::newRecord()); break;
      default: {
        const std::uint8_t widthByte = bytes.next();
        int width = widthByte < WIDE_FROM ? 1 + widthByte % 24 : 60 + 4 * (widthByte - WIDE_FROM);
        int decimals = bytes.next() % (width + 1);
        items.push_back(textio::fixed(width, decimals, 1 + (kind >> 2) % 5));
        lastFixed = static_cast<int>(i);
        break;
      }
    }
  }
  int reversion = lastFixed < 0 ? textio::FormatSpec::NO_REVERSION : bytes.next() % static_cast<int>(items.size());
  textio::FormatSpec spec{items, reversion};
  FUZZ_CHECK(textio::wellFormed(spec), "the target built a layout that is not well formed");

  std::size_t valueCount = bytes.next() % 200u;
  if (bytes.next() % 2u != 0) valueCount += 200;  // enough for records past the file buffer
  std::vector<float> values(valueCount);
  for (float& value : values) {
    std::uint32_t bits = 0;
    for (int j = 0; j < 4; ++j) bits = bits << 8 | bytes.next();
    std::memcpy(&value, &bits, 4);
  }

  Walk walk = modelWalk(items, reversion, values);
  std::string& context = fuzzcheck::context();
  context = std::string(toConsole ? "console" : "file") + (oldReport ? ", old report" : "") +
            (diskFills ? ", disk room " + std::to_string(diskRoom) : "") + ", reversion " + std::to_string(reversion) +
            ", " + std::to_string(values.size()) + " values, layout:";
  for (const textio::FormatItem& item : items) {
    switch (item.kind) {
      case textio::FormatItem::Literal: context += " '" + fuzzcheck::escaped(item.text) + "'"; break;
      case textio::FormatItem::Skip: context += " " + std::to_string(item.columns) + "X"; break;
      case textio::FormatItem::NewRecord: context += " /"; break;
      case textio::FormatItem::Fixed:
        context += " " + std::to_string(item.repeat) + "F" + std::to_string(item.width) + "." + std::to_string(item.decimals);
        break;
    }
  }
  context += "\nexpected: " + fuzzcheck::escaped(fileBytes(walk.records).substr(0, 2000)) +
             (walk.noFieldForValue ? " then F6206 (current record: " + fuzzcheck::escaped(walk.current) + ")" : "");
  std::string oldContent(3000, 'X');

  const std::string answer = longAnswer ? std::string(LONG_ANSWER_PAD, 'x') + REPORT_NAME : REPORT_NAME;
  fuzzplatform::Console console{answer + "\n", keyboard};
  int argc = askName ? 1 : 2;
  char** argv = askName ? withoutArgument : withArgument;
  int code = fuzzrun::run(console, argc, argv, [&] {
    if (oldReport && !toConsole) fuzzplatform::addFile(REPORT_NAME, oldContent);
    if (diskFills) fuzzplatform::failFileWritesAfter(diskRoom);
    textio::formattedWrite(toConsole ? textio::CONSOLE_UNIT : REPORT_UNIT, spec, values);
  });

  const std::string& err = fuzzplatform::standardError();
  std::vector<std::string> before = walk.records;
  std::vector<std::string> withCurrent = walk.records;
  withCurrent.push_back(walk.current);

  if (toConsole) {
    const std::string& out = fuzzplatform::standardOutput();
    FUZZ_CHECK(fuzzplatform::files().empty(), "a console write made a file");
    if (!walk.noFieldForValue) {
      FUZZ_CHECK(code == 0 && err.empty(), "a console write failed");
      FUZZ_CHECK(out == terminalBytes(walk.records), "the console shows other records than the layout gives");
      return 0;
    }
    std::optional<fuzzcheck::IoReport> report = fuzzcheck::parseIoReport(err);
    FUZZ_CHECK(code == 1 && report && report->code == fuzzcheck::numberOf(textio::Error::noFieldForValue) && report->statement == "WRITE" && report->unit == "CON",
               "a value without a field was not F6206 on the console");
    FUZZ_CHECK(out == terminalBytes(before) || out == terminalBytes(withCurrent),
               "the console shows other records than those ended before F6206");
    return 0;
  }

  // The question for the report's name. It comes when no argument is left:
  // always without one, and with one when an earlier run in this process
  // took it (the index of the next argument outlives a run).
  const bool asked = !toConsole && startsWith(fuzzplatform::standardOutput(), NAME_QUESTION);
  FUZZ_CHECK(!askName || toConsole || asked, "the report's name was not asked for although no argument names it");
  if (asked && longAnswer) {
    // Cut to the bytes that count, it would name another file: nothing is opened.
    std::optional<fuzzcheck::IoReport> report = fuzzcheck::parseIoReport(err);
    FUZZ_CHECK(code == 1 && report && report->code == fuzzcheck::numberOf(textio::Error::fileNotFound) &&
                   report->statement == "OPEN",
               "an answer longer than a name can be was not refused with F6416");
    for (const auto& [name, content] : fuzzplatform::files())
      FUZZ_CHECK(oldReport && name == REPORT_NAME && content == oldContent, "an answer longer than a name can be made or changed a file");
    return 0;
  }
  auto file = fuzzplatform::files().find(REPORT_NAME);
  FUZZ_CHECK(file != fuzzplatform::files().end(), "no report file");
  const std::string& content = file->second;
  context += "\nfile: " + fuzzcheck::escaped(content.substr(0, 2000));
  std::string full = fileBytes(walk.records);
  if (code == 0) {
    FUZZ_CHECK(err.empty(), "an orderly end wrote to standard error");
    FUZZ_CHECK(!walk.noFieldForValue, "a value without a field was accepted");
    FUZZ_CHECK(content == full, "the report file holds other bytes than the layout gives");
    return 0;
  }
  FUZZ_CHECK(code == 1, "a write ended with an exit code other than 0 or 1");
  std::optional<fuzzcheck::IoReport> report = fuzzcheck::parseErrorEnd(err);
  FUZZ_CHECK(report.has_value(), "standard error is not one run-time error report and its CLOSE reports");
  FUZZ_CHECK(report->unit == REPORT_NAME, "the report names another unit");
  if (report->code == fuzzcheck::numberOf(textio::Error::noFieldForValue)) {
    FUZZ_CHECK(walk.noFieldForValue && report->statement == "WRITE", "F6206 without a value lacking a field");
    // The record being built when the value met no field has had its bytes
    // placed in the unit's buffer, which the end of the run writes out. A
    // statement that placed nothing stored nothing, and an old report is then
    // not yet replaced.
    bool nothingPlaced = before.empty() && walk.current.empty();
    FUZZ_CHECK((startsWith(fileBytes(withCurrent), content) &&
                (diskFills || content.size() >= fileBytes(before).size())) ||
                   (nothingPlaced && oldReport && content == oldContent),
               "the report file holds other records than those ended before F6206");
    return 0;
  }
  FUZZ_CHECK(diskFills && report->code == fuzzcheck::numberOf(textio::Error::diskFull), "a write failed that should not have");
  FUZZ_CHECK(report->statement == "WRITE" || report->statement == "CLOSE", "a disk-full report outside WRITE or CLOSE");
  FUZZ_CHECK(content.size() <= diskRoom, "more bytes stored than the disk had room for");
  FUZZ_CHECK(startsWith(walk.noFieldForValue ? fileBytes(withCurrent) : full, content),
             "the bytes stored before the disk filled are not the report's first bytes");
  return 0;
}
