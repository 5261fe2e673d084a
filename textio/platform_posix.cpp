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
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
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

// The private pipe that tee(2) copies standard input's waiting bytes into, made
// at the first look: the copy is read from it, the original stays in the pipe.
int copyPipe[2] = {-1, -1};

// How long bytes may wait at a pipe's head, untaken and with nothing more
// coming, before a peek calls it a stall: a writer that writes its next byte
// only once the last one has been taken would otherwise wait for ever.
constexpr int STALL_MILLISECONDS = 100;

bool makeCopyPipe(Handle handle) {
  if (copyPipe[0] >= 0) return true;
  if (::pipe2(copyPipe, O_CLOEXEC) != 0) {
    copyPipe[0] = copyPipe[1] = -1;
    return false;
  }
  // As large as the pipe it copies, so that one tee can copy all its buffers.
  int size = ::fcntl(handle, F_GETPIPE_SZ);
  if (size > 0) ::fcntl(copyPipe[1], F_SETPIPE_SZ, size);
  return true;
}

// Copies of the head of standard input, as tee gives them: `flags` chooses
// whether to wait for the first byte. -1 when tee failed (errno tells why).
ssize_t copyHead(Handle handle, char* into, std::size_t count, unsigned flags) {
  ssize_t copied;
  do {
    copied = ::tee(handle, copyPipe[1], count, flags);
  } while (copied < 0 && errno == EINTR);
  if (copied <= 0) return copied;
  for (std::size_t got = 0; got < static_cast<std::size_t>(copied);) {
    ssize_t part = ::read(copyPipe[0], into + got, static_cast<std::size_t>(copied) - got);
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) return -1;
    got += static_cast<std::size_t>(part);
  }
  return copied;
}

std::size_t waitingBytes(Handle handle) {
  int waiting = 0;
  if (::ioctl(handle, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<std::size_t>(waiting);
}

bool writerGone(Handle handle) {
  pollfd state{handle, POLLIN, 0};
  return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR)) != 0;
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

InputKind inputKind(Handle handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return InputKind::other;
  if (S_ISCHR(info.st_mode)) return InputKind::keyboard;
  if (S_ISREG(info.st_mode)) return InputKind::file;
  if (S_ISFIFO(info.st_mode)) return InputKind::pipe;
  return InputKind::other;
}

Peek peekBytes(Handle handle, char* into, std::size_t count, std::size_t beyond) {
  if (!makeCopyPipe(handle)) return {0, PeekOutcome::unsupported};
  auto failure = [] { return Peek{0, errno == EINVAL || errno == ENOSYS ? PeekOutcome::unsupported : PeekOutcome::failed}; };
  if (beyond == 0) {
    // Nothing of ours is waiting: tee itself waits for the writer.
    ssize_t copied = copyHead(handle, into, count, 0);
    if (copied < 0) return failure();
    return {static_cast<std::size_t>(copied), copied > 0 ? PeekOutcome::more : PeekOutcome::ended};
  }
  // tee copies from the head and would give the same bytes at once: watch the
  // count instead, a millisecond at a time, until it grows or the writer goes.
  // The writer's end is seen before the count, so no last byte is missed.
  for (int waited = 0;; ++waited) {
    const bool gone = writerGone(handle);
    if (gone || waitingBytes(handle) > beyond) {
      ssize_t copied = copyHead(handle, into, count, SPLICE_F_NONBLOCK);
      if (copied < 0 && errno != EAGAIN) return failure();
      std::size_t got = copied < 0 ? 0 : static_cast<std::size_t>(copied);
      if (got > beyond) return {got, PeekOutcome::more};
      if (gone) return {got, PeekOutcome::ended};
    }
    if (waited == STALL_MILLISECONDS) return {0, PeekOutcome::stalled};
    timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

bool takeBytes(Handle handle, std::size_t count) {
  static char dropped[1 << 16];
  while (count > 0) {
    ssize_t got = ::read(handle, dropped, count < sizeof dropped ? count : sizeof dropped);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

void setBack(Handle handle, std::size_t count) {
  if (count > 0) ::lseek(handle, -static_cast<off_t>(count), SEEK_CUR);
}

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
