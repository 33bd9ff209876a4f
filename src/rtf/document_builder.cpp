#include "rtf/document_builder.h"

#include "rtf/metafile.h"
#include "rtf/reader.h"
#include "rtf/web_address.h"
#include "text/cp1251.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace phonarix::rtf {
namespace {

constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch
constexpr int kMaxImageSide = 4000;
constexpr int kUnknownImageSide = 32;
// Placeholders are drawn at most this large and scaled to their display size, one image per drawn size.
constexpr int kPlaceholderSide = 64;
constexpr int kExactColumnGrowth = 32;
constexpr std::size_t kMaxHintedColumns = 64;
const QColor kLinkColor(0, 0, 255);
const QColor kPlaceholderFill(0xD4, 0xD4, 0xD4);
const QColor kPlaceholderEdge(0x80, 0x80, 0x80);

double pixels(std::int32_t twips) {
    return twips / kTwipsPerPixel;
}

QColor qColor(const Color& c) {
    return QColor(c.red, c.green, c.blue);
}

QTextCharFormat toCharFormat(const CharFormat& f) {
    QTextCharFormat q;
    if (f.bold) {
        q.setFontWeight(QFont::Bold);
    }
    if (f.italic) {
        q.setFontItalic(true);
    }
    if (f.underline) {
        q.setFontUnderline(true);
    }
    if (f.strike) {
        q.setFontStrikeOut(true);
    }
    if (f.allCaps) {
        q.setFontCapitalization(QFont::AllUppercase);
    } else if (f.smallCaps) {
        q.setFontCapitalization(QFont::SmallCaps);
    }
    if (f.verticalAlign == VerticalAlign::Superscript) {
        q.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (f.verticalAlign == VerticalAlign::Subscript) {
        q.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    if (f.halfPoints > 0) {
        q.setFontPointSize(f.halfPoints / 2.0);
    }
    if (!f.fontName.empty()) {
        q.setFontFamilies({QString::fromUtf8(f.fontName.data(), static_cast<qsizetype>(f.fontName.size()))});
    }
    if (f.foreground.isSet) {
        q.setForeground(qColor(f.foreground));
    }
    if (f.background.isSet) {
        q.setBackground(qColor(f.background));
    }
    return q;
}

QTextBlockFormat toBlockFormat(const ParaFormat& p) {
    QTextBlockFormat q;
    switch (p.alignment) {
    case Alignment::Left:
        q.setAlignment(Qt::AlignLeft);
        break;
    case Alignment::Center:
        q.setAlignment(Qt::AlignHCenter);
        break;
    case Alignment::Right:
        q.setAlignment(Qt::AlignRight);
        break;
    case Alignment::Justify:
        q.setAlignment(Qt::AlignJustify);
        break;
    }
    q.setLeftMargin(std::max(0.0, pixels(p.leftIndent)));
    q.setRightMargin(std::max(0.0, pixels(p.rightIndent)));
    q.setTextIndent(pixels(p.firstLineIndent));
    q.setTopMargin(std::max(0.0, pixels(p.spaceBefore)));
    q.setBottomMargin(std::max(0.0, pixels(p.spaceAfter)));
    if (p.lineSpacing > 0 && p.lineSpacingMultiple) {
        q.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    } else if (p.lineSpacing > 0) {
        q.setLineHeight(pixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    } else if (p.lineSpacing < 0) {
        q.setLineHeight(pixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (p.firstLineIndent < 0) {
        // A hanging indent: the tab after a list number lands where the wrapped lines start. Qt measures tab
        // positions from the start of the first line, which already carries the (negative) first-line indent.
        q.setTabPositions({QTextOption::Tab(pixels(-p.firstLineIndent), QTextOption::LeftTab)});
    }
    return q;
}

QImage placeholder(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kPlaceholderFill);
    QPainter painter(&image);
    painter.setPen(kPlaceholderEdge);
    painter.drawRect(0, 0, width - 1, height - 1);
    return image;
}

// The size a placeholder shown at `width` x `height` is drawn at: the same shape, at most kPlaceholderSide.
QSize placeholderSize(double width, double height) {
    double scale = std::min(1.0, kPlaceholderSide / std::max(width, height));
    return {std::max(1, static_cast<int>(width * scale + 0.5)), std::max(1, static_cast<int>(height * scale + 0.5))};
}

// Decodes an image when its header promises no more than `budget` pixels, and takes what it decoded from the
// budget. A null image when the data is no image Qt reads or is too large.
QImage decodeWithin(std::string_view data, const QByteArray& format, std::int64_t& budget) {
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QSize size = reader.size();
    if (size.isEmpty() || static_cast<std::int64_t>(size.width()) * size.height() > budget) {
        return {};
    }
    QImage image = reader.read();
    budget -= static_cast<std::int64_t>(image.width()) * image.height();
    return image;
}

QImage decodePicture(const Picture& picture, std::int64_t& budget) {
    std::string bmp;
    switch (picture.kind) {
    case PictureKind::Png:
    case PictureKind::Jpeg:
        return decodeWithin(picture.data, {}, budget);
    case PictureKind::Dib:
        bmp = bmpFromDib(picture.data);
        break;
    case PictureKind::Wmf:
        bmp = bmpFromDib(dibFromWmf(picture.data));
        break;
    case PictureKind::Emf:
        bmp = bmpFromDib(dibFromEmf(picture.data));
        break;
    case PictureKind::Other:
        return {};
    }
    if (bmp.empty()) {
        return {};
    }
    return decodeWithin(bmp, "BMP", budget);
}

class DocumentSink final : public Sink {
public:
    explicit DocumentSink(QTextDocument& doc) : m_doc(doc), m_cursor(&doc) {}

    void text(std::string_view utf8, const CharFormat& format) override {
        prepare();
        insertLinked(utf8, charFormat(format));
    }
    void listText(std::string_view utf8, const CharFormat& format) override {
        prepare();
        m_cursor.insertText(fromUtf8(utf8), charFormat(format));
    }
    void tab(const CharFormat& format) override {
        prepare();
        m_cursor.insertText(QStringLiteral("\t"), linked(charFormat(format)));
    }
    void lineBreak(const CharFormat& format) override {
        prepare();
        m_cursor.insertText(QString(QChar::LineSeparator), linked(charFormat(format)));
    }
    void paragraphEnd(const ParaFormat& format) override {
        prepare();
        m_cursor.setBlockFormat(toBlockFormat(format));
        m_blockPending = true;
    }
    void picture(const Picture& picture) override;
    void linkBegin(std::string_view url) override { m_link = fromUtf8(url); }
    void linkEnd() override { m_link.clear(); }
    void tableBegin() override;
    void rowBegin(const RowFormat& definition) override;
    void cellEnd(const ParaFormat& format) override;
    void rowEnd(const RowFormat& row) override;
    void tableEnd() override;

    // Plain text: one block per line, web addresses linked.
    void plainText(std::string_view utf8);

private:
    // Rows and columns grow by doubling and the spare ones go at the end: Qt rebuilds a table's grid after
    // every structural change, so growing one row at a time would cost time quadratic in the rows.
    struct Table {
        QTextTable* table = nullptr;
        int row = -1;
        int column = 0;
        int usedColumns = 1;
        bool cellPending = true;
        bool full = false; // no cells left in the document's budget: the rest of the table goes into its last cell
        RowFormat widest;  // the row definition with the most cells: column widths and borders
        bool borders = false;
        std::int64_t cellWeight = 1; // what one of its cells takes from the document's cells: 2^(depth - 1)
    };

    static QString fromUtf8(std::string_view utf8) {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }

    const QTextCharFormat& charFormat(const CharFormat& format) {
        if (!m_hasLastFormat || !(format == m_lastFormat)) {
            m_lastFontName.assign(format.fontName);
            m_lastFormat = format;
            m_lastFormat.fontName = m_lastFontName;
            m_lastCharFormat = toCharFormat(format);
            m_hasLastFormat = true;
        }
        return m_lastCharFormat;
    }

    static QTextCharFormat linkFormat(QTextCharFormat format, const QString& href) {
        format.setAnchor(true);
        format.setAnchorHref(href);
        format.setFontUnderline(true);
        format.setForeground(kLinkColor);
        return format;
    }

    QTextCharFormat linked(const QTextCharFormat& format) const {
        return m_link.isEmpty() ? format : linkFormat(format, m_link);
    }

    void insertLinked(std::string_view utf8, const QTextCharFormat& format);
    int builtDepth() const;
    bool takeCells(const Table& t, std::int64_t count);
    bool growColumns(Table& t, int needed);
    bool growRows(Table& t);
    bool takeParagraph();
    void outOfCells(Table& t);
    void fill(Table& t);
    void leaveNestedTables();
    void finish(const Table& t);
    void prepare();
    QString placeholderName(double width, double height);

    QTextDocument& m_doc;
    QTextCursor m_cursor;
    bool m_blockPending = false;
    QString m_link;
    std::vector<Table> m_tables;
    int m_images = 0;
    std::int64_t m_pixelBudget = kMaxPicturePixels;
    std::map<std::pair<int, int>, QString> m_placeholders; // by drawn size
    std::int64_t m_gridCells = 0;                          // weighted cells of every table, spare ones included

    bool m_hasLastFormat = false;
    CharFormat m_lastFormat;
    std::string m_lastFontName;
    QTextCharFormat m_lastCharFormat;
};

int DocumentSink::builtDepth() const {
    return static_cast<int>(
        std::count_if(m_tables.begin(), m_tables.end(), [](const Table& t) { return t.table != nullptr; }));
}

bool DocumentSink::takeCells(const Table& t, std::int64_t count) {
    if (count > (kMaxTableCells - m_gridCells) / t.cellWeight) {
        return false;
    }
    m_gridCells += count * t.cellWeight;
    return true;
}

bool DocumentSink::growColumns(Table& t, int needed) {
    int columns = t.table->columns();
    if (needed <= columns) {
        return true;
    }
    // Exact growth for ordinary tables (no spare columns to remove later); doubling for runaway ones.
    int grown = needed <= kExactColumnGrowth ? needed : std::max(needed, 2 * columns);
    std::int64_t rows = t.table->rows();
    if (!takeCells(t, (grown - columns) * rows)) {
        grown = needed;
        if (!takeCells(t, (grown - columns) * rows)) {
            return false;
        }
    }
    t.table->appendColumns(grown - columns);
    return true;
}

bool DocumentSink::growRows(Table& t) {
    int rows = t.table->rows();
    std::int64_t columns = t.table->columns();
    // Near the limit, as many rows as the cells left allow, still in one step.
    auto added =
        static_cast<int>(std::min<std::int64_t>(rows, (kMaxTableCells - m_gridCells) / t.cellWeight / columns));
    if (added < 1 || !takeCells(t, added * columns)) {
        return false;
    }
    t.table->appendRows(added);
    return true;
}

// A paragraph in a nested table is laid out as often as its cells: it takes their weight from the document's cells.
bool DocumentSink::takeParagraph() {
    auto inner = std::find_if(m_tables.rbegin(), m_tables.rend(), [](const Table& t) { return t.table != nullptr; });
    return inner == m_tables.rend() || inner->cellWeight == 1 || takeCells(*inner, 1);
}

void DocumentSink::outOfCells(Table& t) {
    if (t.cellWeight > 1) {
        leaveNestedTables();
    } else {
        fill(t);
    }
}

// The document has no cells left for this table: the rest of it goes on in its last cell, a paragraph per cell.
void DocumentSink::fill(Table& t) {
    t.full = true;
    t.row = std::max(t.row, 0);
    t.column = t.table->columns() - 1;
    t.usedColumns = t.table->columns();
    t.cellPending = false;
    m_cursor = t.table->cellAt(t.row, t.column).lastCursorPosition();
    m_blockPending = true;
}

// The document has no cells left inside nested tables: they end here, and the rest of their text goes on after
// them in the cell of the top-level table, a paragraph per cell.
void DocumentSink::leaveNestedTables() {
    QTextTable* outermost = nullptr;
    int depth = 0;
    for (Table& t : m_tables) {
        if (t.table == nullptr || ++depth == 1) {
            continue;
        }
        if (outermost == nullptr) {
            outermost = t.table;
        }
        finish(t);
        t.table = nullptr;
        t.cellPending = false;
    }
    if (outermost != nullptr) {
        m_cursor = outermost->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
    }
    m_blockPending = false;
}

void DocumentSink::prepare() {
    if (!m_tables.empty() && m_tables.back().cellPending) {
        Table& t = m_tables.back();
        if (t.row < 0) {
            t.row = 0; // content before any row: the reader always opens one, but stay safe
        }
        if (growColumns(t, t.column + 1)) {
            t.usedColumns = std::max(t.usedColumns, t.column + 1);
            m_cursor = t.table->cellAt(t.row, t.column).firstCursorPosition();
            t.cellPending = false;
            m_blockPending = false;
            return;
        }
        outOfCells(t);
    }
    if (m_blockPending) {
        m_blockPending = false;
        if (!takeParagraph()) {
            leaveNestedTables(); // the paragraph after them is still empty: the text goes there
            return;
        }
        m_cursor.insertBlock();
    }
}

void DocumentSink::insertLinked(std::string_view utf8, const QTextCharFormat& format) {
    if (!m_link.isEmpty()) {
        m_cursor.insertText(fromUtf8(utf8), linkFormat(format, m_link));
        return;
    }
    std::size_t done = 0;
    for (const WebAddress& address : findWebAddresses(utf8)) {
        if (address.begin > done) {
            m_cursor.insertText(fromUtf8(utf8.substr(done, address.begin - done)), format);
        }
        m_cursor.insertText(fromUtf8(utf8.substr(address.begin, address.length)),
                            linkFormat(format, fromUtf8(address.href)));
        done = address.begin + address.length;
    }
    if (done < utf8.size()) {
        m_cursor.insertText(fromUtf8(utf8.substr(done)), format);
    }
}

QString DocumentSink::placeholderName(double width, double height) {
    QSize size = placeholderSize(width, height);
    QString& name = m_placeholders[{size.width(), size.height()}];
    if (name.isEmpty()) {
        name = QStringLiteral("rtf-placeholder:%1x%2").arg(size.width()).arg(size.height());
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), placeholder(size.width(), size.height()));
    }
    return name;
}

void DocumentSink::picture(const Picture& picture) {
    prepare();
    QImage image = decodePicture(picture, m_pixelBudget);
    double width = picture.widthTwips > 0 ? pixels(picture.widthTwips) : image.width();
    double height = picture.heightTwips > 0 ? pixels(picture.heightTwips) : image.height();
    if (width <= 0 || height <= 0) {
        width = height = kUnknownImageSide;
    }
    width = std::min<double>(width, kMaxImageSide);
    height = std::min<double>(height, kMaxImageSide);
    QString name;
    if (image.isNull()) {
        name = placeholderName(width, height);
    } else {
        name = QStringLiteral("rtf-image:%1").arg(++m_images);
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(width);
    format.setHeight(height);
    if (!m_link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(m_link);
    }
    m_cursor.insertImage(format);
}

void DocumentSink::tableBegin() {
    int depth = builtDepth() + 1;
    Table t;
    t.cellWeight = std::int64_t{1} << std::min(depth - 1, kMaxTableDepth);
    if (depth > kMaxTableDepth || !takeCells(t, 1)) {
        prepare(); // no table: its cells become paragraphs of the cell (or the text) it would sit in
        t.cellPending = false;
        m_tables.push_back(t);
        return;
    }
    if (m_blockPending && (m_tables.empty() || !m_tables.back().cellPending)) {
        // The table goes right after the paragraph that just ended; Qt opens the block after it by itself.
        m_blockPending = false;
    } else {
        prepare();
    }
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(0);
    format.setBorderCollapse(true);
    t.table = m_cursor.insertTable(1, 1, format);
    m_tables.push_back(t);
}

void DocumentSink::rowBegin(const RowFormat& definition) {
    if (m_tables.empty()) {
        return;
    }
    Table& t = m_tables.back();
    if (t.table == nullptr || t.full) {
        return;
    }
    if (t.row < 0) {
        growColumns(t, static_cast<int>(std::min<std::size_t>(definition.cellRight.size(), kMaxHintedColumns)));
    }
    if (t.row + 1 >= t.table->rows() && !growRows(t)) {
        outOfCells(t);
        return;
    }
    ++t.row;
    t.column = 0;
    t.cellPending = true;
}

void DocumentSink::cellEnd(const ParaFormat& format) {
    prepare();
    m_cursor.setBlockFormat(toBlockFormat(format));
    if (m_tables.empty() || m_tables.back().table == nullptr || m_tables.back().full) {
        m_blockPending = true;
        return;
    }
    Table& t = m_tables.back();
    ++t.column;
    t.cellPending = true;
}

void DocumentSink::rowEnd(const RowFormat& row) {
    if (m_tables.empty()) {
        return;
    }
    Table& t = m_tables.back();
    if (t.table == nullptr) {
        return;
    }
    t.cellPending = false;
    t.usedColumns = std::max(t.usedColumns, t.column);
    t.borders = t.borders || row.borders;
    if (row.cellRight.size() > t.widest.cellRight.size()) {
        t.widest = row;
    }
}

void DocumentSink::tableEnd() {
    if (m_tables.empty()) {
        return;
    }
    Table t = std::move(m_tables.back());
    m_tables.pop_back();
    if (t.table == nullptr) {
        return;
    }
    finish(t);
    m_cursor = t.table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_blockPending = false;
    if (!m_tables.empty()) {
        m_tables.back().cellPending = false; // go on in the cell that holds the nested table
    }
}

// Takes the spare rows and columns off and gives the table its column widths and borders.
void DocumentSink::finish(const Table& t) {
    QTextTable* table = t.table;
    int rows = std::max(1, t.row + 1);
    if (table->rows() > rows) {
        m_gridCells -= static_cast<std::int64_t>(table->rows() - rows) * table->columns() * t.cellWeight;
        table->removeRows(rows, table->rows() - rows);
    }
    if (table->columns() > t.usedColumns) {
        m_gridCells -= static_cast<std::int64_t>(table->columns() - t.usedColumns) * table->rows() * t.cellWeight;
        table->removeColumns(t.usedColumns, table->columns() - t.usedColumns);
    }
    QTextTableFormat format = table->format();
    if (!t.widest.cellRight.empty()) {
        QList<QTextLength> widths;
        std::int32_t left = t.widest.left;
        for (int i = 0; i < table->columns(); ++i) {
            if (static_cast<std::size_t>(i) < t.widest.cellRight.size()) {
                std::int32_t right = t.widest.cellRight[static_cast<std::size_t>(i)];
                widths.append(QTextLength(QTextLength::FixedLength, std::max(8.0, pixels(right - left))));
                left = right;
            } else {
                widths.append(QTextLength());
            }
        }
        format.setColumnWidthConstraints(widths);
    }
    if (t.borders) {
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(Qt::black));
    }
    table->setFormat(format);
}

void DocumentSink::plainText(std::string_view utf8) {
    bool first = true;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        std::size_t end = utf8.find_first_of("\r\n", start);
        std::string_view line =
            utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!first) {
            m_cursor.insertBlock();
        }
        first = false;
        insertLinked(line, QTextCharFormat());
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
        if (utf8[end] == '\r' && start < utf8.size() && utf8[start] == '\n') {
            ++start;
        }
        if (start == utf8.size()) {
            break; // a final line break ends the last line; it opens no new one
        }
    }
}

} // namespace

void buildDocument(QTextDocument& doc, std::string_view payload) {
    bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    // One edit block: the document settles its frames and layout once, not after every insertion.
    QTextCursor batch(&doc);
    batch.beginEditBlock();
    {
        DocumentSink sink(doc);
        if (!readRtf(payload, sink)) {
            sink.plainText(text::cp1251ToUtf8(payload.substr(0, payload.find('\0'))));
        }
    }
    batch.endEditBlock();
    doc.setUndoRedoEnabled(undo);
}

} // namespace phonarix::rtf
