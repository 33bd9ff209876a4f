#include "windows/title_view.h"

#include <QFont>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPlatformSurfaceEvent>
#include <QSurfaceFormat>

#include <GL/glu.h>

#include <cstring>

namespace phonarix::windows {

namespace {

constexpr GLsizei kListCount = 256; // one per character code
constexpr GLfloat kFieldOfView = 30;
constexpr GLfloat kNear = 1;
constexpr GLfloat kFar = 20;
constexpr GLfloat kDistance = 8;
constexpr GLfloat kTiltY = 358;
constexpr GLfloat kTiltX = 412;

QSurfaceFormat pictureFormat() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

} // namespace

bool TitleView::openGLAvailable() {
    static const bool available = [] {
        QOpenGLContext probe;
        probe.setFormat(pictureFormat());
        return probe.create();
    }();
    return available;
}

QFont TitleView::letterFont() {
    QFont font(QStringLiteral("Comic Sans MS"));
    // The lightest weight asked of a family with only regular and bold gives the regular face; ours also has a
    // light one, which that request would pick.
    font.setWeight(QFont::Normal);
    return font;
}

// Frames are rendered into a framebuffer object and copied to the window, as they were in the widget: rendered
// straight into the window's own buffer, Mesa's software renderer gives a few edge pixels differently.
TitleView::TitleView(QWindow* parent) : QOpenGLWindow(PartialUpdateBlit, parent) {
    setFormat(pictureFormat());
    setFlag(Qt::WindowTransparentForInput);
}

TitleView::~TitleView() {
    contextGoing();
    // The base class destroys the context after this object is gone: it must not call back.
    if (context() != nullptr) {
        disconnect(context(), nullptr, this, nullptr);
    }
}

void TitleView::advance() {
    m_spin.advance();
    m_turn.advance();
    update();
}

void TitleView::releaseGlyphListsOnHide() {
    m_releaseOnHide = true;
}

void TitleView::releaseGlyphLists() {
    if (m_listBase == 0 || m_gl == nullptr) {
        return;
    }
    makeCurrent();
    m_gl->glDeleteLists(m_listBase, kListCount);
    m_listBase = 0;
    doneCurrent();
}

QImage TitleView::drawFrame() {
    if (!isValid()) {
        return {};
    }
    makeCurrent();
    paintGL();
    return grabFramebuffer(); // the framebuffer object, not copied to the window
}

void TitleView::initializeGL() {
    // Should a context be made again, everything of the old one is gone.
    m_listBase = 0;
    m_gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context());
    if (m_gl != nullptr && !m_gl->initializeOpenGLFunctions()) {
        m_gl = nullptr;
    }
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TitleView::contextGoing, Qt::UniqueConnection);
    if (m_gl == nullptr) {
        // No fixed-function pipeline: the picture stays black.
        QOpenGLFunctions* basic = context()->functions();
        basic->glClearColor(0, 0, 0, 1);
        return;
    }
    setUpScene();
}

void TitleView::setUpScene() {
    m_gl->glClearColor(0, 0, 0, 0);
    m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    m_gl->glClearStencil(0);
    m_gl->glStencilMask(1);
    m_gl->glEnable(GL_DEPTH_TEST);
    m_gl->glEnable(GL_LIGHTING);
    m_gl->glEnable(GL_COLOR_MATERIAL);
    const GLfloat ambient[] = {0, 0, 0, 1};
    const GLfloat white[] = {1, 1, 1, 1};
    m_gl->glEnable(GL_LIGHT0);
    m_gl->glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    m_gl->glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    m_gl->glLightfv(GL_LIGHT0, GL_SPECULAR, white);
}

void TitleView::buildGeometry() {
    const glyphs::GlyphBuilder builder(letterFont(), kDepth);
    for (const char* c = kTitle; *c != '\0'; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        if (!m_glyphs.contains(code)) {
            m_glyphs.emplace(code, builder.build(QChar::fromLatin1(*c)));
        }
    }
    ++m_geometryBuilds;
}

// Each list draws its glyph with the origin on the baseline at the left and then moves right by the advance,
// so calling the lists of a text one after another sets it from left to right.
void TitleView::uploadGlyphLists() {
    if (m_glyphs.empty()) {
        buildGeometry();
    }
    m_listBase = m_gl->glGenLists(kListCount);
    if (m_listBase == 0) {
        return;
    }
    for (const auto& [code, mesh] : m_glyphs) {
        m_gl->glNewList(m_listBase + code, GL_COMPILE);
        m_gl->glBegin(GL_TRIANGLES);
        for (const glyphs::MeshVertex& v : mesh.triangles) {
            m_gl->glNormal3f(v.normal.x(), v.normal.y(), v.normal.z());
            m_gl->glVertex3f(v.position.x(), v.position.y(), v.position.z());
        }
        m_gl->glEnd();
        m_gl->glTranslatef(mesh.advance, 0, 0);
        m_gl->glEndList();
    }
    ++m_listUploads;
}

void TitleView::paintGL() {
    if (m_gl == nullptr) {
        context()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (m_listBase == 0) {
        uploadGlyphLists();
    }

    m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The projection and the camera are set every frame: cheap, and immune to anything else using the context.
    m_gl->glMatrixMode(GL_PROJECTION);
    m_gl->glLoadIdentity();
    gluPerspective(kFieldOfView, 1.0, kNear, kFar);
    m_gl->glMatrixMode(GL_MODELVIEW);
    m_gl->glLoadIdentity();
    m_gl->glTranslatef(0, 0, -kDistance);

    m_gl->glPushMatrix();
    m_gl->glRotatef(GLfloat(m_spin.value()), 1, 1, 1);
    m_gl->glRotatef(kTiltY, 0, 1, 0);
    m_gl->glRotatef(kTiltX, 1, 0, 0);
    m_gl->glTranslatef(0, -0.2f, 0);
    m_gl->glRotatef(GLfloat(m_turn.value()), 0, 1, 0);
    m_gl->glTranslatef(-1.3f, 0, 0.1f);

    m_gl->glPushAttrib(GL_ALL_ATTRIB_BITS);
    m_gl->glNormal3f(-1, -1, -1);
    m_gl->glColor3f(0, 0, 1);
    m_gl->glListBase(m_listBase);
    m_gl->glCallLists(GLsizei(std::strlen(kTitle)), GL_UNSIGNED_BYTE, kTitle);
    m_gl->glPopAttrib();
    m_gl->glPopMatrix();
    ++m_framesDrawn;
}

void TitleView::hideEvent(QHideEvent* event) {
    if (m_releaseOnHide) {
        releaseGlyphLists();
    }
    m_releaseOnHide = false;
    QOpenGLWindow::hideEvent(event);
}

// The lists are given back while the window can still make the context current; its native window may be gone
// (the container destroys it first) by the time the context is.
bool TitleView::event(QEvent* event) {
    if (event->type() == QEvent::PlatformSurface && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                                        QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        releaseGlyphLists();
    }
    return QOpenGLWindow::event(event);
}

void TitleView::contextGoing() {
    releaseGlyphLists();
    m_gl = nullptr;
}

} // namespace phonarix::windows
