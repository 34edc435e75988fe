// sidewindowspreview media FILE|URL | flash SWF|URL | find URL | swf OUT.swf RRGGBB WIDTH HEIGHT
// Shows one of the panels' side windows on the display until it is closed
// (or killed), for looking at it and taking pictures; "swf" writes a movie
// of one solid colour instead.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "panels/FormFind.h"
#include "panels/FormFlashswf.h"
#include "panels/UFormWMPPlay.h"
#include "tools/SolidSwf.h"

int main(int argc, char** argv) {
  const std::string what = argc > 2 ? argv[1] : "";
  if (what == "swf" && argc == 6) {
    const unsigned long rgb = std::strtoul(argv[3], nullptr, 16);
    std::ofstream(argv[2], std::ios::binary)
        << SolidSwf(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), std::atoi(argv[4]), std::atoi(argv[5]));
    return 0;
  }
  QApplication app(argc, argv);
  if (what == "media")
    ShowMediaPlayerWindow(40, 40, 320, 240, argv[2]);
  else if (what == "flash")
    ShowFlashWindow(40, 40, 320, 240, argv[2]);
  else if (what == "find")
    ShowFindBrowser(40, 40, 480, 360, argv[2]);
  else {
    std::fprintf(stderr, "usage: sidewindowspreview media FILE|URL | flash SWF|URL | find URL | swf OUT RRGGBB W H\n");
    return 2;
  }
  return QApplication::exec();
}
