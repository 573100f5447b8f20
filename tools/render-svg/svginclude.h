#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Expands the <tv:include> elements of an SVG file.
//
//   <tv:include xmlns:tv="urn:tarvelo:include" src="../characters/boy.svg" ref="boy"
//               transform="translate(400 200) scale(0.8)"/>
//
// is replaced by a <g> carrying the include's transform (and opacity, if given)
// that holds a copy of the element with id `ref` from the file `src` (relative
// to the including file), together with that file's <defs> (copied once per
// file). Included parts may include further parts. Every file read is added to
// `dependencies`, so the build can re-render when any of them changes.
struct ExpandedSvg {
  QByteArray xml;
  QStringList dependencies;
  QString error;  // empty on success
};

ExpandedSvg expandSvgIncludes(const QString& path);
