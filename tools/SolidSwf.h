#pragma once
// The smallest Flash movie: one frame of Width x Height pixels showing only
// its background colour. Uncompressed ("FWS"), version 10, ActionScript 2.
#include <cstdint>
#include <string>
#include <vector>

inline std::string SolidSwf(uint8_t Red, uint8_t Green, uint8_t Blue, int Width, int Height) {
  // The frame rectangle in twips, as bit fields of one width.
  const int32_t fields[] = {0, Width * 20, 0, Height * 20};
  int bits = 1;
  for (int32_t v : fields)
    while ((v >> (bits - 1)) != 0) ++bits;
  std::vector<bool> rect;
  for (int i = 4; i >= 0; --i) rect.push_back((bits >> i) & 1);
  for (int32_t v : fields)
    for (int i = bits - 1; i >= 0; --i) rect.push_back((v >> i) & 1);
  std::string body;
  for (size_t i = 0; i < rect.size(); i += 8) {
    uint8_t byte = 0;
    for (size_t j = 0; j < 8; ++j) byte = uint8_t(byte << 1 | (i + j < rect.size() && rect[i + j]));
    body += char(byte);
  }
  auto tag = [](int code, const std::string& data) {
    const uint16_t head = uint16_t(code << 6 | data.size());
    return std::string{char(head & 0xff), char(head >> 8)} + data;
  };
  body += std::string{0, 12, 1, 0};                 // 12 frames a second, one frame
  body += tag(69, std::string(4, '\0'));            // file attributes: none
  body += tag(9, {char(Red), char(Green), char(Blue)});  // background colour
  body += tag(1, "");                               // show the frame
  body += tag(0, "");                               // end
  const uint32_t length = uint32_t(8 + body.size());
  return std::string("FWS") + char(10) + char(length) + char(length >> 8) + char(length >> 16) + char(length >> 24) +
         body;
}
