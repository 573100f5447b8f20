/*
 * Streams an SVG from a pull reader to one shared writer, token by token, and splices in parts of
 * other files where an include element stands. The top-level loop hands each include to a method
 * that opens the other file, finds the wanted element and copies its subtree; that copy calls back
 * for includes nested inside it, so the recursion follows the nesting of the pictures. A failure
 * travels up as false, usually with the message left in a shared error string.
 */
#include "svginclude.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr auto kIncludeTag = QLatin1StringView("tv:include");

// Namespace processing is off on every reader: the SVG is copied through as
// plain qualified names, so default and prefixed namespace declarations pass
// unchanged and no writer-made prefixes appear in the output.
class Expander {
 public:
  explicit Expander(QXmlStreamWriter& out) : out_(out) {}

  bool expandDocument(const QString& path) {
    QByteArray data;
    if (!readFile(path, data)) return false;
    QXmlStreamReader in(data);
    in.setNamespaceProcessing(false);
    const QDir baseDir = QFileInfo(path).absoluteDir();
    while (!in.atEnd()) {
      in.readNext();
      if (in.isStartDocument()) {
        out_.writeStartDocument();
      } else if (in.isStartElement()) {
        if (in.qualifiedName() == kIncludeTag) {
          if (!include(in, baseDir, 0)) return false;
        } else {
          copyStart(in);
        }
      } else {
        copyOther(in);
      }
    }
    return checkReader(in, path);
  }

  QStringList dependencies;
  QString error;

 private:
  bool readFile(const QString& path, QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      error = QStringLiteral("cannot read %1").arg(path);
      return false;
    }
    // The path is recorded only once the file has opened, and a file read for several includes is
    // listed once, in order of first reading.
    data = f.readAll();
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (!dependencies.contains(abs)) dependencies << abs;
    return true;
  }

  bool checkReader(const QXmlStreamReader& in, const QString& path) {
    if (in.hasError()) {
      error = QStringLiteral("%1:%2: %3").arg(path).arg(in.lineNumber()).arg(in.errorString());
      return false;
    }
    return true;
  }

  void copyStart(const QXmlStreamReader& in) {
    out_.writeStartElement(in.qualifiedName().toString());
    for (const auto& a : in.attributes()) out_.writeAttribute(a.qualifiedName().toString(), a.value().toString());
  }

  // CDATA is tested before plain characters because the reader reports a CDATA section as
  // characters too; the other order would turn it into escaped text. Token kinds not named here,
  // such as a DTD or a processing instruction, are dropped.
  void copyOther(const QXmlStreamReader& in) {
    if (in.isEndElement())
      out_.writeEndElement();
    else if (in.isCDATA())
      out_.writeCDATA(in.text().toString());
    else if (in.isCharacters())
      out_.writeCharacters(in.text().toString());
    else if (in.isComment())
      out_.writeComment(in.text().toString());
    else if (in.isEndDocument())
      out_.writeEndDocument();
  }

  // `in` stands on a <tv:include> start element; on return it stands on its end.
  bool include(QXmlStreamReader& in, const QDir& baseDir, int depth) {
    const auto attrs = in.attributes();
    const QString src = attrs.value(QLatin1StringView("src")).toString();
    const QString ref = attrs.value(QLatin1StringView("ref")).toString();
    const QString transform = attrs.value(QLatin1StringView("transform")).toString();
    const QString opacity = attrs.value(QLatin1StringView("opacity")).toString();
    // Moves to the include's end tag, dropping any content, so the callers' loops never see that
    // end tag and write no unmatched one. The attributes must be taken before this.
    in.skipCurrentElement();
    if (src.isEmpty() || ref.isEmpty()) {
      error = QStringLiteral("tv:include needs src and ref");
      return false;
    }
    // Includes in the main document have depth 0 and each nested part adds one, so depth 8 still
    // expands and 9 is refused. This also ends a part that includes itself.
    if (depth > 8) {
      error = QStringLiteral("tv:include nested too deeply at %1#%2").arg(src, ref);
      return false;
    }
    // With a base of /art/scenes, ../characters/boy.svg becomes /art/characters/boy.svg; the
    // cleaned form lets different spellings of a path share one entry in defsCopied_.
    const QString path = QDir::cleanPath(baseDir.absoluteFilePath(src));
    QByteArray data;
    if (!readFile(path, data)) return false;

    out_.writeStartElement(QStringLiteral("g"));
    if (!transform.isEmpty()) out_.writeAttribute(QStringLiteral("transform"), transform);
    if (!opacity.isEmpty()) out_.writeAttribute(QStringLiteral("opacity"), opacity);

    // The part's gradients live in its file's <defs>; bring them once.
    if (!defsCopied_.contains(path)) {
      // Marked before copying, so an include inside these defs that names the same file does not
      // start copying them again.
      defsCopied_.insert(path);
      QXmlStreamReader defs(data);
      defs.setNamespaceProcessing(false);
      while (!defs.atEnd()) {
        defs.readNext();
        if (defs.isStartElement() && defs.qualifiedName() == QLatin1StringView("defs"))
          copySubtree(defs, baseDir, depth);
      }
      if (!checkReader(defs, path)) return false;
    }

    // A fresh reader starts again from the top, since the wanted element may stand before the
    // defs. The first element with a matching id wins.
    QXmlStreamReader part(data);
    part.setNamespaceProcessing(false);
    bool found = false;
    while (!part.atEnd() && !found) {
      part.readNext();
      if (part.isStartElement() && part.attributes().value(QLatin1StringView("id")) == ref) {
        found = true;
        if (!copySubtree(part, QFileInfo(path).absoluteDir(), depth + 1)) return false;
      }
    }
    if (!checkReader(part, path)) return false;
    if (!found) {
      error = QStringLiteral("%1 has no element with id \"%2\"").arg(path, ref);
      return false;
    }
    out_.writeEndElement();
    return true;
  }

  // Copies the element `in` stands on, with everything inside it.
  bool copySubtree(QXmlStreamReader& in, const QDir& baseDir, int depth) {
    copyStart(in);
    // Counts the elements still open: for a g holding one path it goes 1, 2, 1, 0. A nested
    // include leaves the count alone, as its start and end are both consumed by include().
    int open = 1;
    while (open > 0 && !in.atEnd()) {
      in.readNext();
      if (in.isStartElement()) {
        if (in.qualifiedName() == kIncludeTag) {
          if (!include(in, baseDir, depth)) return false;
          continue;
        }
        copyStart(in);
        ++open;
      } else if (in.isEndElement()) {
        out_.writeEndElement();
        --open;
      } else {
        copyOther(in);
      }
    }
    return !in.hasError();
  }

  QXmlStreamWriter& out_;
  QSet<QString> defsCopied_;
};

}  // namespace

ExpandedSvg expandSvgIncludes(const QString& path) {
  ExpandedSvg result;
  QXmlStreamWriter writer(&result.xml);
  writer.setAutoFormatting(false);
  Expander expander(writer);
  // A parse error inside copySubtree returns false without a message; the fallback text keeps the
  // error non-empty, which is how callers recognise failure. The xml may then hold partial output.
  if (!expander.expandDocument(path))
    result.error = expander.error.isEmpty() ? QStringLiteral("cannot expand %1").arg(path) : expander.error;
  result.dependencies = expander.dependencies;
  return result;
}
