// Conversion between RGB colours and hue, lightness and saturation, in
// 32-bit floats. Lightness is the mean of the largest and smallest
// channel, saturation their difference relative to how far lightness
// allows it to reach, and hue the angle on the colour hexagon, in sixths
// of a turn from red (0), through green (120) to blue (240).
#include "draw/screen_primitives.h"
#include "zr/hls.h"

namespace {
// The channel value at hue x between the low and high values m1 and m2:
// rising over 0..60, high over 60..180, falling over 180..240, low beyond.
float HueChannel(float m1, float m2, float x) {
  if (x > 360) x -= 360;
  if (x < 0) x += 360;
  if (x < 60) return m1 + (m2 - m1) * x / 60;
  if (x < 180) return m2;
  if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
  return m1;
}

// 0..1 to 0..255, rounded. Out-of-range values are clamped before the
// float becomes an integer (converting them unclamped is undefined); not
// a number gives 0.
uInt32 ChannelByte(float channel) {
  const float scaled = channel * 255 + 0.5f;
  if (!(scaled >= 0)) return 0;
  if (scaled >= 255) return 255;
  return uInt32(scaled);
}
}  // namespace

void rgb2hls(uInt32 colour, float *hue, float *lightness, float *saturation) {
  if (BadParameter(hue) || BadParameter(lightness) || BadParameter(saturation)) return;
  const float r = float(colour >> 16 & 0xFF) * (1.0f / 255), g = float(colour >> 8 & 0xFF) * (1.0f / 255),
              b = float(colour & 0xFF) * (1.0f / 255);
  const float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  *lightness = (max + min) / 2;
  if (max == min) {
    *saturation = 0;
    *hue = -1;
    return;
  }
  const float d = max - min;
  *saturation = *lightness > 0.5f ? d / (2 - max - min) : d / (max + min);
  const float rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
  float h = 0;
  if (r == max)
    h = bc - gc;
  else if (g == max)
    h = 2 + rc - bc;
  else
    h = 4 + gc - rc;
  h *= 60;
  *hue = h < 0 ? h + 360 : h;
}

void hls2rgb(float hue, float lightness, float saturation, int32 *colour) {
  if (BadParameter(colour)) return;
  const float m2 = lightness <= 0.5f ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const float m1 = 2 * lightness - m2;
  float r = lightness, g = lightness, b = lightness;
  if (saturation != 0) {
    r = HueChannel(m1, m2, hue + 120);
    g = HueChannel(m1, m2, hue);
    b = HueChannel(m1, m2, hue - 120);
  }
  *colour = int32(ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b));
}
