/* bench/whole_run_floor.c — the least a run of the sounding program could
 * cost: read the answers to their end, write 110 lines of three numbers to
 * the file named by the argument. Plain C and the C library only, so that
 * neither a language run-time nor our own code is in its figures. */
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s report-file <answers\n", argv[0]);
    return 2;
  }
  char answers[4096];
  while (fread(answers, 1, sizeof answers, stdin) > 0) {
  }
  FILE* report = fopen(argv[1], "wb");
  if (report == NULL) {
    perror(argv[1]);
    return 1;
  }
  /* Values of the sounding rows' kind: a frequency over nine decades, a
   * resistivity and a phase, in the rows' fields. */
  double frequency = 0.0001;
  for (int line = 0; line < 110; ++line) {
    fprintf(report, "   %16.5f  %10.3f  %10.4f\r\n", frequency, 100.0 + 7.5 * line, 45.0 - 0.25 * line);
    frequency *= 1.2;
  }
  return fclose(report) == 0 ? 0 : 1;
}
