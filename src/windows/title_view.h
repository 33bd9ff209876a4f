#pragma once

#include "windows/glyph_mesh.h"
#include "windows/wrapping_counter.h"

#include <QByteArray>
#include <QImage>
#include <QOpenGLWindow>

#include <map>

class QOpenGLFunctions_1_1;

namespace phonarix::windows {

// The About window's picture: the program's name as lit, extruded blue letters that tumble. A native OpenGL
// window of its own, embedded in the About window, so that only the picture is drawn by OpenGL and swapped while
// the rest of the window stays raster (a QOpenGLWidget would have the whole window composed and read back on
// every frame). Fixed-function OpenGL in one context for the window's life; the letters' geometry is built once,
// uploaded into one display list per character code, and drawn by calling the lists of the title's bytes. Its
// window moves it on with advance(); the angles keep their values between openings. It takes no input: clicks
// and the pointer belong to the About window under it. GUI thread only.
class TitleView : public QOpenGLWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleView)

public:
    static constexpr const char* kTitle = "Phonarix";
    static constexpr float kDepth = 0.3f; // of the letters, in ems

    // Whether this display gives OpenGL contexts at all; asked once. Without them no picture is made.
    static bool openGLAvailable();

    // The letters' face: the regular face of the family "Comic Sans MS" stands for.
    static QFont letterFont();

    explicit TitleView(QWindow* parent = nullptr);
    ~TitleView() override;

    int spin() const { return m_spin.value(); } // n: about the diagonal axis
    int turn() const { return m_turn.value(); } // m: about the letters' own vertical axis
    // A context with the fixed-function pipeline has been set up.
    bool hasPicture() const { return m_gl != nullptr; }
    // How often the letters' geometry was built and how often it was uploaded into display lists.
    int geometryBuilds() const { return m_geometryBuilds; }
    int listUploads() const { return m_listUploads; }
    int framesDrawn() const { return m_framesDrawn; }

    // Advances both angles and asks for a new frame.
    void advance();
    // Deletes the display lists once the window is hidden (frames still due before that draw with them); the next
    // frame after that uploads them again from the kept geometry.
    void releaseGlyphListsOnHide();
    // Draws a frame at the current angles and reads it back without putting it on screen; null before the first
    // frame has made the context (tests).
    QImage drawFrame();

protected:
    void initializeGL() override;
    void paintGL() override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setUpScene();
    void buildGeometry();
    void uploadGlyphLists();
    void releaseGlyphLists();
    void contextGoing();

    WrappingCounter m_spin{1, 360};
    WrappingCounter m_turn{2, 360};
    QOpenGLFunctions_1_1* m_gl = nullptr;
    std::map<unsigned char, glyphs::GlyphMesh> m_glyphs; // the title's characters
    unsigned m_listBase = 0;                             // 0: no lists in the context
    bool m_releaseOnHide = false;
    int m_geometryBuilds = 0;
    int m_listUploads = 0;
    int m_framesDrawn = 0;
};

} // namespace phonarix::windows
