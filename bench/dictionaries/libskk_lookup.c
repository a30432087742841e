/* The baseline: the same lookup job on libskk's file dictionary. Reads one UTF-8 reading per
 * line from standard input and prints "readings=N candidates=M". */
#include <libskk/libskk.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: libskk-lookup SKK-JISYO (EUC-JP) < readings\n");
    return 2;
  }
  skk_init();
  GError* error = NULL;
  SkkFileDict* dict = skk_file_dict_new(argv[1], "EUC-JP", &error);
  if (!dict) {
    fprintf(stderr, "libskk-lookup: %s: %s\n", argv[1], error ? error->message : "cannot open");
    return 2;
  }
  char line[4096];
  long readings = 0, candidates = 0;
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\r\n")] = '\0';
    int n = 0;
    SkkCandidate** found = skk_dict_lookup(SKK_DICT(dict), line, FALSE, &n);
    for (int i = 0; i < n; ++i) g_object_unref(found[i]);
    g_free(found);
    ++readings;
    candidates += n;
  }
  printf("readings=%ld candidates=%ld\n", readings, candidates);
  g_object_unref(dict);
  return 0;
}
