/*
 * Turns SVG path data into moves, lines, quadratic curves and closes in absolute coordinates. Read
 * keeps the current command letter and hands it to Run, which consumes one group of arguments and
 * appends to the output. Arcs become cubics, and cubics are split into quadratics. The current
 * point, the subpath's start and the last control point carry over between commands, so these must
 * run in path order.
 */
#include "VQSvgPath.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {
struct Point {
    double x = 0, y = 0;
};
Point Mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

class PathReader {
public:
    explicit PathReader(const std::string& data) : m_data(data) {}

    std::vector<VQPathCommand> Read() {
        char command = 0;
        while (true) {
            SkipSeparators();
            if (m_pos >= m_data.size()) break;
            char c = m_data[m_pos];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                if (command == 0 && c != 'M' && c != 'm')
                    throw VQSvgPathError(m_pos, "Path data must start with a move (M)");
                command = c;
                ++m_pos;
            } else if (command == 0) {
                throw VQSvgPathError(m_pos, "Path data must start with a move (M)");
            } else if (command == 'M') {
                command = 'L';  // coordinates after a move continue as lines
            } else if (command == 'm') {
                command = 'l';
            } else if (command == 'Z' || command == 'z') {
                // Run consumes no text for a close, so without this fault the loop would stay at
                // the same position forever.
                throw VQSvgPathError(m_pos, "Z takes no numbers");
            }
            Run(command);
        }
        return std::move(m_out);
    }

private:
    void SkipSeparators() {
        while (m_pos < m_data.size() && (std::isspace(static_cast<unsigned char>(m_data[m_pos])) || m_data[m_pos] == ','))
            ++m_pos;
    }
    double Number() {
        SkipSeparators();
        const char* begin = m_data.c_str() + m_pos;
        char* end = nullptr;
        // strtod stops where the number ends, so 10-5 reads as 10 and then -5. It also accepts inf
        // and nan, which the finite test refuses.
        double value = std::strtod(begin, &end);
        if (end == begin || !std::isfinite(value)) throw VQSvgPathError(m_pos, "A number is expected");
        m_pos += size_t(end - begin);
        return value;
    }
    bool Flag() {
        SkipSeparators();
        // Takes a single digit, so packed flags work: 0110 gives the flags 0 and 1, then the
        // number 10.
        if (m_pos < m_data.size() && (m_data[m_pos] == '0' || m_data[m_pos] == '1')) return m_data[m_pos++] == '1';
        throw VQSvgPathError(m_pos, "An arc flag (0 or 1) is expected");
    }
    Point Coordinates(bool relative) {
        double x = Number();
        double y = Number();
        // m_current moves after a segment is emitted, so all points of a relative curve are
        // offsets from the segment's start.
        return relative ? Point{m_current.x + x, m_current.y + y} : Point{x, y};
    }

    void Move(Point p) {
        m_out.push_back({VQPathCommand::kMove, 0, 0, p.x, p.y});
        m_current = m_start = m_lastControl = p;
    }
    void Line(Point p) {
        m_out.push_back({VQPathCommand::kLine, 0, 0, p.x, p.y});
        m_current = m_lastControl = p;
    }
    void Quad(Point c, Point p) {
        m_out.push_back({VQPathCommand::kQuad, c.x, c.y, p.x, p.y});
        m_current = p;
        m_lastControl = c;
    }
    // A cubic as quadratics: split in halves until one quadratic stands close enough.
    void Cubic(Point p0, Point c1, Point c2, Point p3, int depth = 0) {
        // The distance of the best quadratic from the cubic is bounded by this measure.
        double ex = p3.x - 3 * c2.x + 3 * c1.x - p0.x, ey = p3.y - 3 * c2.y + 3 * c1.y - p0.y;
        // Each halving divides this by 8. From (0,0) with controls (0,10) and (10,10) to (10,0) it
        // is 20 * 1.732 / 36 = 0.96, then 0.12, 0.015 and 0.0019, so three levels of splitting
        // give eight quadratics.
        double error = std::sqrt(ex * ex + ey * ey) * std::sqrt(3.0) / 36;
        // The depth limit caps one cubic at 256 pieces.
        if (error <= 0.01 || depth >= 8) {
            Point control{(3 * (c1.x + c2.x) - p0.x - p3.x) / 4, (3 * (c1.y + c2.y) - p0.y - p3.y) / 4};
            m_out.push_back({VQPathCommand::kQuad, control.x, control.y, p3.x, p3.y});
            return;
        }
        // Halves the curve by de Casteljau: m lies on it, and d, m and e are in line, so the
        // halves join smoothly.
        Point a = Mid(p0, c1), b = Mid(c1, c2), c = Mid(c2, p3);
        Point d = Mid(a, b), e = Mid(b, c), m = Mid(d, e);
        Cubic(p0, a, d, m, depth + 1);
        Cubic(m, e, c, p3, depth + 1);
    }
    void CubicTo(Point c1, Point c2, Point p) {
        Cubic(m_current, c1, c2, p);
        m_current = p;
        m_lastControl = c2;
    }
    void Arc(double rx, double ry, double angle, bool large, bool sweep, Point p) {
        Point p0 = m_current;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        if ((p0.x == p.x && p0.y == p.y)) return;
        // The divisions by rx and ry below need both to be nonzero.
        if (rx == 0 || ry == 0) {
            Line(p);
            return;
        }
        // The endpoint form to the centre form (SVG implementation notes).
        double phi = angle * M_PI / 180, cs = std::cos(phi), sn = std::sin(phi);
        double dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
        double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
        double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        // Radii too short to span the endpoints grow just enough: from (0,0) to (10,0) with radius
        // 1, lambda is 25 and both become 5.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Rounding can push num slightly below zero when the radii just fit, hence the clamp. The
        // sign picks one of two possible centres, which is where the large flag takes effect.
        double factor = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
        double cxp = factor * rx * y1 / ry, cyp = -factor * ry * x1 / rx;
        double cx = cs * cxp - sn * cyp + (p0.x + p.x) / 2, cy = sn * cxp + cs * cyp + (p0.y + p.y) / 2;
        auto angleOf = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        double start = angleOf(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
        double sweepAngle = angleOf((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
        if (!sweep && sweepAngle > 0) sweepAngle -= 2 * M_PI;
        // atan2 answers within half a turn, so a sweep of 270 degrees arrives as -90 and gains a
        // full turn here.
        if (sweep && sweepAngle < 0) sweepAngle += 2 * M_PI;
        int pieces = int(std::ceil(std::fabs(sweepAngle) / (M_PI / 2)));
        // k scales the tangents of one piece, about 0.5523 for a quarter turn, and takes the sign
        // of the sweep.
        double step = sweepAngle / pieces, k = 4.0 / 3 * std::tan(step / 4);
        auto at = [&](double t, double ox, double oy) {
            double x = rx * std::cos(t) + ox, y = ry * std::sin(t) + oy;
            return Point{cs * x - sn * y + cx, sn * x + cs * y + cy};
        };
        for (int i = 0; i < pieces; ++i) {
            double t0 = start + i * step, t1 = t0 + step;
            Point c1 = at(t0, 0, 0), c2 = at(t1, 0, 0);
            // The bracketed terms are the negated derivative of the ellipse, so c1 lies forward
            // along the tangent at t0 and c2 back along that at t1.
            c1 = {c1.x - k * (cs * (rx * std::sin(t0)) + sn * (ry * std::cos(t0))),
                  c1.y - k * (sn * (rx * std::sin(t0)) - cs * (ry * std::cos(t0)))};
            c2 = {c2.x + k * (cs * (rx * std::sin(t1)) + sn * (ry * std::cos(t1))),
                  c2.y + k * (sn * (rx * std::sin(t1)) - cs * (ry * std::cos(t1)))};
            // Ending on p itself keeps rounding out of m_current and so out of later relative
            // commands.
            Point end = i + 1 == pieces ? p : at(t1, 0, 0);
            CubicTo(c1, c2, end);
        }
    }

    void Run(char command) {
        bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
        switch (std::toupper(static_cast<unsigned char>(command))) {
            case 'M': Move(Coordinates(relative)); break;
            case 'L': Line(Coordinates(relative)); break;
            case 'H': {
                double x = Number();
                Line({relative ? m_current.x + x : x, m_current.y});
                break;
            }
            case 'V': {
                double y = Number();
                Line({m_current.x, relative ? m_current.y + y : y});
                break;
            }
            case 'C': {
                Point c1 = Coordinates(relative), c2 = Coordinates(relative), p = Coordinates(relative);
                CubicTo(c1, c2, p);
                break;
            }
            case 'S': {
                Point c1{2 * m_current.x - m_lastControl.x, 2 * m_current.y - m_lastControl.y};
                Point c2 = Coordinates(relative), p = Coordinates(relative);
                CubicTo(c1, c2, p);
                break;
            }
            case 'Q': {
                Point c = Coordinates(relative), p = Coordinates(relative);
                Quad(c, p);
                break;
            }
            case 'T': {
                // Mirrors the last control about the current point: after M0 0 Q5 10 10 0 it is
                // (15,-10).
                Point c{2 * m_current.x - m_lastControl.x, 2 * m_current.y - m_lastControl.y};
                Quad(c, Coordinates(relative));
                break;
            }
            case 'A': {
                double rx = Number(), ry = Number(), angle = Number();
                bool large = Flag(), sweep = Flag();
                Arc(rx, ry, angle, large, sweep, Coordinates(relative));
                break;
            }
            case 'Z':
                m_out.push_back({VQPathCommand::kClose, 0, 0, m_start.x, m_start.y});
                // Drawing may go on after a close without a new move, and then starts from here.
                m_current = m_lastControl = m_start;
                break;
            default: throw VQSvgPathError(m_pos - 1, std::string("Unknown path command '") + command + "'");
        }
    }

    const std::string& m_data;
    size_t m_pos = 0;
    Point m_current, m_start, m_lastControl;
    std::vector<VQPathCommand> m_out;
};
}  // namespace

// Empty or blank data gives an empty list; a fault throws, so no partial list is returned.
std::vector<VQPathCommand> VQParseSvgPath(const std::string& data) { return PathReader(data).Read(); }
