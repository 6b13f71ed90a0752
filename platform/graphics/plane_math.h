// Inside the drawing library: the three functions of the maths library it
// needs, worked out here. Linking libm for them cost ZARNINIT half a
// megabyte of resident pages at every start, as the loader resolves every
// function libm chooses by processor. Not for use outside platform/graphics.
#pragma once

// std::lround: the nearest integer, halves away from zero (|x| < 2^52).
// Inline and without branches: text strokes round every point they pass,
// and which way a point's fraction goes is no pattern to predict.
inline long RoundToNearest(double x) {
  long whole = static_cast<long>(x);                 // toward zero
  double fraction = x - static_cast<double>(whole);  // exact
  return whole + static_cast<long>(fraction >= 0.5) - static_cast<long>(fraction <= -0.5);
}
// std::atan2 for finite arguments, within a few units in the last place,
// exact where the point lies on an axis or a diagonal.
double ArcTangent2(double y, double x);
