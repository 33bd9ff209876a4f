#pragma once

// Builds a QTextDocument from a document payload for the read-only viewer.
//
// RTF payloads go through the RTF reader: character and paragraph formats, lists as their visible text, real
// QTextTables, pictures as image resources of the document shown at their display size (a grey placeholder of
// that size for vector metafiles and undecodable data), HYPERLINK fields as anchors. Web addresses in the text
// (http://, https://, ftp://, www., mailto:) become anchors too. Any other payload is Windows-1251 plain text up
// to its first NUL byte, one block per line.
//
// The caller sets the default font; fonts named by the document are passed to Qt by name. Must run on the
// thread that owns `doc` (the GUI thread for a document shown in a widget).

#include <string_view>

class QTextDocument;

namespace phonarix::rtf {

// Clears `doc` (content and resources) and fills it with `payload`.
void buildDocument(QTextDocument& doc, std::string_view payload);

} // namespace phonarix::rtf
