#pragma once

#include <vector>

namespace graphics {

// Blurs an 8-bit mask in place, as a shadow's shape is blurred: three times a box 2 * box + 1 wide across
// every row, then down every column, with nothing beyond the edges.
//
// A shape's straight sides make long runs of equal rows and columns (a table row's card is a thousand
// pixels of equal columns between its corners), and away from the run's ends such a row or column blurs
// to the same pixels as its neighbours. The runs are cut short before the blur and stretched back after
// it, which gives the very pixels the whole blur would, at the cost of the corners alone.
void blurMask(unsigned char* data, int width, int height, int stride, int box);

struct MaskBand {
    int x{0};
    int y{0};
    int width{0};
    int height{0};
};

// Rectangles of a mask that are wholly covered, a pixel inside their edges: the bands across and down a
// shape's straight middle, between its corners (where a card's fill paints over its own shadow).
std::vector<MaskBand> solidBands(const unsigned char* data, int width, int height, int stride);

} // namespace graphics
