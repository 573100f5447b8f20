// The movie compiler: turns a movie source (see README.md) into SWF bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace swfc {

struct CompileOptions {
  QString baseDir;               // folder that relative file names in the source start from
  std::optional<bool> compress;  // overrides the source's choice
};

// Returns false with *error as "line N: reason" when the source is wrong.
bool compile(const QString& source, const CompileOptions& options, QByteArray& swf, QString* error);
bool compileFile(const QString& path, const CompileOptions& options, QByteArray& swf, QString* error);

}  // namespace swfc
