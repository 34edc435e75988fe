// Enciphers and deciphers the program's data files with one of its pass
// phrases; the shipped tables are made with it.
#include <cstdio>
#include <string>

#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkEncrypt.h"

namespace {

const char kUsage[] =
    "Usage: datacipher encrypt|decrypt PHRASE INPUT OUTPUT\n"
    "Enciphers INPUT into OUTPUT, or deciphers it, with a pass phrase of the program:\n"
    "  data         the event store, weather plug-ins and tables, city coordinates, image strips\n"
    "  city-code    the city-code tables of the language folders\n"
    "  travel-list  the flight city and train station lists\n";

// Maps the word of the command line to a phrase, so the phrase itself is never typed. An unknown
// word gives null, which main answers with the usage text.
const std::string* PassPhrase(const std::string& name) {
  if (name == "data") return &g_DataPassPhrase;
  if (name == "city-code") return &g_CityCodePassPhrase;
  if (name == "travel-list") return &g_TravelListPassPhrase;
  return nullptr;
}

// Messages are held in GBK and turned into UTF-8 for the terminal. The result is the exit code for
// a failed run; wrong arguments give 2 instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "datacipher: %s\n", GbkToUtf8(message).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  // With a wrong number of arguments the phrase stays null, so one test below covers both that and
  // an unknown name.
  const std::string* phrase = ParamCount() == 4 ? PassPhrase(ParamStr(2)) : nullptr;
  const std::string action = ParamStr(1), input = ParamStr(3), output = ParamStr(4);
  if (!phrase || (action != "encrypt" && action != "decrypt")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    if (action == "encrypt") {
      if (!EncryptTextToFile(output, ReadFileBytes(input), *phrase)) return Fail("cannot encipher " + input);
    } else {
      TFileStream src(input, fmOpenRead);
      std::string text;
      if (!DecryptStreamToText(src, text, *phrase)) return Fail(input + " is no enciphered data file");
      // Reached only after the whole input is deciphered, so input that is refused leaves an
      // existing OUTPUT as it was.
      WriteFileAtomic(output, text);
    }
  } catch (const Exception& e) {
    return Fail(e.Message);
  }
  return 0;
}
