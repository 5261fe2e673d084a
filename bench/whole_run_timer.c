/* bench/whole_run_timer.c — wall time of whole runs of two programs, in turn:
 * A B A B ..., each started with the answers on a pipe, its console output
 * thrown away and the report file named by its argument. One line per pair,
 * "A-nanoseconds B-nanoseconds", from just before the start to just after
 * the child is reaped, after one untimed pair.
 *
 *   whole_run_timer RUNS ANSWERS REPORT PROGRAM-A PROGRAM-B
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static char answers[65536];
static size_t answerBytes;

static long long now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The answers go into the pipe before the start: they fit in its buffer, so
 * the program reads them as it would from a shell's pipe that has done. */
static long long timedRun(const char* program, const char* report) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    perror("pipe");
    exit(1);
  }
  if (write(pipeEnds[1], answers, answerBytes) != (ssize_t)answerBytes) {
    perror("write");
    exit(1);
  }
  close(pipeEnds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {(char*)program, (char*)report, NULL};

  long long start = now();
  pid_t child;
  int failed = posix_spawn(&child, program, &actions, NULL, argv, environ);
  int status = 0;
  if (failed == 0) waitpid(child, &status, 0);
  long long end = now();

  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  if (failed != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "whole_run_timer: %s did not run to a normal end\n", program);
    exit(1);
  }
  return end - start;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: %s RUNS ANSWERS REPORT PROGRAM-A PROGRAM-B\n", argv[0]);
    return 2;
  }
  int runs = atoi(argv[1]);
  FILE* input = fopen(argv[2], "rb");
  if (input == NULL) {
    perror(argv[2]);
    return 2;
  }
  answerBytes = fread(answers, 1, sizeof answers, input);
  fclose(input);
  /* One pair untimed: the programs and the answers are in the page cache
   * for every timed run alike. */
  timedRun(argv[4], argv[3]);
  timedRun(argv[5], argv[3]);
  for (int run = 0; run < runs; ++run) {
    long long a = timedRun(argv[4], argv[3]);
    long long b = timedRun(argv[5], argv[3]);
    printf("%lld %lld\n", a, b);
  }
  return 0;
}
