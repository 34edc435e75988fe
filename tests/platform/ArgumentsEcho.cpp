// A program for the shell tests: writes each of its arguments after the
// first, one a line, into the file its first argument names (through a
// file beside it, so the whole text appears at once).
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string target = argv[1], part = target + ".part";
  FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) return 1;
  for (int i = 2; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
  std::fclose(file);
  return std::rename(part.c_str(), target.c_str()) == 0 ? 0 : 1;
}
