#pragma once

#include <QChar>
#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QVector3D>

#include <vector>

// Solid letters for the About window's title, built on the CPU with no rendering context: a glyph's outline,
// flattened, filled with triangles at the front (z = 0) and at the back (z = -depth), and closed by side walls
// whose normals point out of the letter. Units are ems, y up, the baseline on y = 0.
namespace phonarix::windows::glyphs {

struct MeshVertex {
    QVector3D position;
    QVector3D normal; // unit length
};

struct GlyphMesh {
    std::vector<MeshVertex> triangles; // three vertices per triangle
    float advance = 0;                 // how far the next glyph starts to the right, in ems
};

// Flattens a glyph path given in pixels at `pixelSize` (y down, as fonts hand it out) into closed contours in
// ems with y up. Each contour lists its corners once (no repeated closing point).
std::vector<QPolygonF> emContours(const QPainterPath& path, qreal pixelSize);

// Front face, back face and side walls of an outline given as contours in ems (non-zero winding).
std::vector<MeshVertex> extrude(const std::vector<QPolygonF>& contours, float depth);

// Builds glyphs of one font. The font's own curves are used at a size where flattening stays well below a
// screen pixel of the title.
class GlyphBuilder {
public:
    static constexpr qreal kOutlinePixels = 256;

    GlyphBuilder(const QFont& font, float depth);

    bool isValid() const { return m_font.isValid(); }
    // The glyph's outline in ems, y up (for checks against the mesh).
    QPainterPath outline(QChar character) const;
    GlyphMesh build(QChar character) const;

private:
    quint32 glyphIndex(QChar character) const;

    QRawFont m_font;
    float m_depth;
};

} // namespace phonarix::windows::glyphs
