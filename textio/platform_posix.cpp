// textio/platform_posix.cpp — the platform layer on Linux x86-64: POSIX calls
// for handles and files, the x87 unit through its own instructions.
#include "textio/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <cpuid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace textio::platform {

namespace {

int savedArgumentCount = 0;
char** savedArguments = nullptr;
FaultHandler faultHandler = nullptr;

OpenFailure openFailureOf(int error) {
  switch (error) {
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: case EBUSY:
      return OpenFailure::accessDenied;
    case EEXIST:
      return OpenFailure::exists;
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP: case ENXIO: case ENODEV:
      return OpenFailure::notFound;
    case EMFILE: case ENFILE:
      return OpenFailure::tooManyFiles;
    default:
      return OpenFailure::other;
  }
}

OpenResult openWith(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {NO_HANDLE, openFailureOf(errno)};
  return {fd, OpenFailure::none};
}

// Runs on the kernel's fresh unit state; the faulting one is in the context.
void onSigfpe(int, siginfo_t*, void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
  std::uint16_t status = 0;
  std::uint16_t control = 0;
  std::uint16_t opcode = 0;
  if (uc != nullptr && uc->uc_mcontext.fpregs != nullptr) {
    status = uc->uc_mcontext.fpregs->swd;
    control = uc->uc_mcontext.fpregs->cwd;
    opcode = static_cast<std::uint16_t>(uc->uc_mcontext.fpregs->fop & 0x07FF);
  }
  // Every exception masked from here on: the report and the closing of the
  // files must not fault a second time while this signal is blocked.
  resetFloatingPointUnit();
  if (faultHandler != nullptr) faultHandler(status, control, opcode);
  _exit(135);
}

}  // namespace

std::ptrdiff_t readBytes(Handle handle, char* into, std::size_t count) {
  ssize_t got;
  do {
    got = ::read(handle, into, count);
  } while (got < 0 && errno == EINTR);
  return got;
}

WriteFailure writeBytes(Handle handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t put = ::write(handle, bytes, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      return (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) ? WriteFailure::diskFull
                                                                     : WriteFailure::refused;
    }
    if (put == 0) return WriteFailure::diskFull;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return WriteFailure::none;
}

bool isCharacterDevice(Handle handle) {
  struct stat info;
  return ::fstat(handle, &info) == 0 && S_ISCHR(info.st_mode);
}

bool isOpen(Handle handle) { return ::fcntl(handle, F_GETFD) != -1; }

bool fileExists(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0;
}

OpenResult openExisting(const char* path) { return openWith(path, O_RDWR | O_NOCTTY); }

OpenResult createNew(const char* path) { return openWith(path, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY); }

OpenResult openDevice(const char* path) {
  // No waiting for a carrier or a reader that is not there: the open and every
  // write either go through at once or fail.
  return openWith(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
}

WriteFailure truncateToZero(Handle handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return WriteFailure::refused;
  if (!S_ISREG(info.st_mode)) return WriteFailure::none;  // devices have no old content
  if (::ftruncate(handle, 0) == 0 && ::lseek(handle, 0, SEEK_SET) == 0) return WriteFailure::none;
  return errno == ENOSPC ? WriteFailure::diskFull : WriteFailure::refused;
}

void closeHandle(Handle handle) { ::close(handle); }

bool canonicalPath(const char* name, char* into, std::size_t capacity) {
  // The file itself may not exist yet: resolve its directory, keep its last component.
  const char* slash = std::strrchr(name, '/');
  char directory[PATH_MAX];
  const char* base = name;
  if (slash == nullptr) {
    std::strcpy(directory, ".");
  } else {
    std::size_t length = static_cast<std::size_t>(slash - name);
    if (length == 0) length = 1;  // "/file"
    if (length >= sizeof directory) return false;
    std::memcpy(directory, name, length);
    directory[length] = '\0';
    base = slash + 1;
  }
  char resolved[PATH_MAX];
  if (::realpath(directory, resolved) == nullptr) return false;
  std::size_t used = std::strlen(resolved);
  std::size_t baseLength = std::strlen(base);
  if (used + 1 + baseLength + 1 > capacity) return false;
  std::memcpy(into, resolved, used);
  into[used] = '/';
  std::memcpy(into + used + 1, base, baseLength + 1);
  return true;
}

void setArguments(int count, char** vector) {
  savedArgumentCount = count;
  savedArguments = vector;
}

void reportBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

int argumentCount() { return savedArgumentCount; }

const char* argument(int index) {
  if (index < 0 || index >= savedArgumentCount) return nullptr;
  return savedArguments[index];
}

bool hasFloatingPointUnit() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (edx & 1u) != 0;  // the FPU feature flag
}

void armFloatingPointTraps(FaultHandler onFault) {
  faultHandler = onFault;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = onSigfpe;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGFPE, &action, nullptr);
}

void exitProcess(int code) { ::_exit(code); }

}  // namespace textio::platform
