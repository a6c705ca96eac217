#pragma once
// The colour and sharpness operations the photo effects are made of. Each works
// on the whole image in place and keeps its size; 32-bit images keep their
// format, others come back as RGB32 (ARGB32 when they had alpha). Alpha is
// left as it was. Bad arguments are clamped, never an error.

#include <QImage>

namespace mtv {

// Grey from the BT.601 luma; red, green and blue all get that value.
void ConvertToGray(QImage &image);

// Recolours every pixel with one colour of its brightness.
// hue: degrees 0..360 of the new colour; saturation: 0..100 percent of the new
// colour's saturation; luminosity: factor on each pixel's brightness (1 keeps it).
void Colorize(QImage &image, int hue, int saturation, double luminosity);

// Shifts hue, saturation and value of every pixel.
// hue: degrees added (wraps around); saturation, value: percentage points of
// full scale added to the HSV saturation and value (clamped to 0..100).
void HSVvar(QImage &image, int hue, int saturation, int value);

// Gaussian blur; radius: the Gaussian's standard deviation in pixels (<= 0: nothing).
void Blur(QImage &image, double radius);

// Unsharp masking with a noise floor; the mask's blur grows with the image
// (1 pixel per 500 pixels of the short side, at least 1).
// intensity: percent of the detail added back (negative values soften);
// rate: fraction of full scale below which a detail counts as noise and is left alone.
void AutoSharp(QImage &image, int intensity, double rate);

// Contrast around the image's mean brightness.
// amount: each step adds 5 % contrast (20 doubles it; negative values flatten).
void Contrast(QImage &image, int amount);

// Stretches the brightness range so that 0.5 % of the pixels turn black and
// 0.5 % white, with one gain and offset for all three channels (hues kept).
void AdjustGainOffset(QImage &image);

// Local tone mapping: dark regions are lifted and bright ones held back,
// judged by the mean brightness of the neighbourhood (an eighth of the short side).
// gamma: strength of the correction (0 none; 0.35 moderate);
// saturation: percent of the colour kept after the mapping (100 keeps all).
void AutoImageEnhance3(QImage &image, double gamma, int saturation);

// Histogram equalisation of the luma; the colour differences are kept.
void HistAutoEqualize(QImage &image);

} // namespace mtv
