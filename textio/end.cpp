// textio/end.cpp — the run-time error report and the end of the process.
#include "textio/end.h"

#include "textio/message.h"
#include "textio/platform.h"

namespace textio {

namespace {

// Room for every module that has something to close; a handler beyond it is a
// fault of the library's own making.
constexpr int HANDLER_ROOM = 4;
EndHandler handlers[HANDLER_ROOM];
int handlerCount = 0;
volatile bool ending = false;

std::string_view statementText(Statement statement) {
  switch (statement) {
    case Statement::read: return ": READ(";
    case Statement::write: return ": WRITE(";
    case Statement::open: return ": OPEN(";
    case Statement::close: return ": CLOSE(";
  }
  return {};
}

}  // namespace

void reportRunTimeError(Error error, Statement statement, std::string_view unitName) {
  Message report = Message::report(error);
  report.add(statementText(statement)).add(unitName);
  const std::string_view text = entryOf(error).text;
  if (text.empty())
    report.add(")\r\n\r\n");
  else
    report.add(")\r\n- ").add(text).add("\r\n");
  report.writeTo(platform::STDERR);
}

void runTimeError(Error error, Statement statement, std::string_view unitName) {
  reportRunTimeError(error, statement, unitName);
  endProcess(1);
}

void atEnd(EndHandler handler) {
  for (int i = 0; i < handlerCount; ++i)
    if (handlers[i] == handler) return;
  if (handlerCount < HANDLER_ROOM) handlers[handlerCount++] = handler;
}

void endProcess(int code) {
  if (ending) platform::exitProcess(code);
  ending = true;
  bool closed = true;
  // The last registered first, as at any end of a C program.
  for (int i = handlerCount; i-- > 0;)
    if (!handlers[i]()) closed = false;
  platform::exitProcess(closed ? code : 1);
}

bool endInProgress() { return ending; }

void beginRun() { ending = false; }

}  // namespace textio
