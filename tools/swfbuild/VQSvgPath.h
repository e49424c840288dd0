#pragma once
// SVG path data ("M10 10 L50 10 Q60 20 50 30 Z") as the moves, lines and quadratic
// curves that SWF shapes are made of. Every command of the SVG path syntax is read,
// absolute and relative: M L H V C S Q T A Z. Cubic curves become quadratic ones (a
// cubic is split until each piece is within a hundredth of a pixel of its quadratic),
// arcs become cubic curves first.

#include <stdexcept>
#include <string>
#include <vector>

struct VQPathCommand {
    enum Kind { kMove, kLine, kQuad, kClose } kind = kMove;
    double cx = 0, cy = 0;  // the control point of kQuad
    double x = 0, y = 0;    // the end point (kMove, kLine, kQuad)
};

class VQSvgPathError : public std::runtime_error {
public:
    VQSvgPathError(size_t offset, const std::string& message)
        : std::runtime_error(message + " (at character " + std::to_string(offset + 1) + ")") {}
};

std::vector<VQPathCommand> VQParseSvgPath(const std::string& data);
