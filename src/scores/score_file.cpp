#include "score_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace scores {

namespace {

// Bytes 0x80..0x9F of Windows-1254. The undefined ones (0x81, 0x8D..0x90, 0x9D, 0x9E) stand for the C1
// control of the same value so that every byte survives a decode and an encode.
constexpr char16_t kHigh1254[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,  // 98..9F
};

// Above 0x9F the code page is Latin-1 except for the six Turkish letters.
constexpr struct {
  unsigned char byte;
  char16_t ch;
} kTurkish1254[] = {
    {0xD0, u'Ğ'}, {0xDD, u'İ'}, {0xDE, u'Ş'}, {0xF0, u'ğ'}, {0xFD, u'ı'}, {0xFE, u'ş'},
};

char16_t charOf1254(unsigned char b) {
  if (b < 0x80) return b;
  if (b < 0xA0) return kHigh1254[b - 0x80];
  for (const auto& t : kTurkish1254)
    if (t.byte == b) return t.ch;
  return b;
}

// The byte for a character, or -1 when the code page has none.
int byteOf1254(char32_t c) {
  if (c < 0x80) return int(c);
  for (const auto& t : kTurkish1254) {
    if (c == t.ch) return t.byte;
    if (c == t.byte) return -1;  // the Latin-1 letter the Turkish one displaced
  }
  if (c >= 0xA0 && c <= 0xFF) return int(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh1254[i] == c) return 0x80 + i;
  return -1;
}

// The reader of the file's fields: a cursor over the raw bytes.
class FieldReader {
 public:
  explicit FieldReader(QByteArrayView bytes) : bytes_(bytes) {}

  bool atEnd() const { return pos_ >= bytes_.size(); }

  // Reads one field and consumes the separator that ends it (a comma or one line end).
  QByteArrayView readField() {
    while (!atEnd() && peek() == ' ') ++pos_;
    if (!atEnd() && peek() == '"') {
      ++pos_;
      const qsizetype start = pos_;
      while (!atEnd() && peek() != '"') ++pos_;
      const QByteArrayView text = bytes_.sliced(start, pos_ - start);
      if (!atEnd()) ++pos_;  // the closing quote
      // Whatever stands between the closing quote and the separator is not part of the field.
      while (!atEnd() && !isSeparator(peek())) ++pos_;
      consumeSeparator();
      return text;
    }
    const qsizetype start = pos_;
    while (!atEnd() && !isSeparator(peek())) ++pos_;
    qsizetype end = pos_;
    while (end > start && bytes_[end - 1] == ' ') --end;
    consumeSeparator();
    return bytes_.sliced(start, end - start);
  }

 private:
  char peek() const { return bytes_[pos_]; }
  static bool isSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

  void consumeSeparator() {
    if (atEnd()) return;
    const char c = bytes_[pos_++];
    if (c == '\r' && !atEnd() && peek() == '\n') ++pos_;  // CR LF is one line end
  }

  QByteArrayView bytes_;
  qsizetype pos_ = 0;
};

// An optional minus sign and decimal digits, without surrounding spaces; anything else is 0.
int16_t parseScore(QByteArrayView field) {
  qsizetype b = 0, e = field.size();
  while (b < e && (field[b] == ' ' || field[b] == '\t')) ++b;
  while (e > b && (field[e - 1] == ' ' || field[e - 1] == '\t')) --e;
  const bool negative = b < e && field[b] == '-';
  if (negative) ++b;
  if (b == e) return 0;
  constexpr int kMax = std::numeric_limits<int16_t>::max();
  constexpr int kMin = std::numeric_limits<int16_t>::min();
  int magnitude = 0;  // saturates just past the 16-bit range, however many digits follow
  for (qsizetype i = b; i < e; ++i) {
    const char c = field[i];
    if (c < '0' || c > '9') return 0;
    magnitude = std::min(magnitude * 10 + (c - '0'), kMax + 1);
  }
  return int16_t(negative ? std::max(-magnitude, kMin) : std::min(magnitude, kMax));
}

// "skor.dat.XXXXXX": the name of a temporary file of a save, six letters or digits after the file's own name.
bool isTemporaryName(const QString& name, const QString& fileName) {
  if (name.size() != fileName.size() + 7 || !name.startsWith(fileName + u'.')) return false;
  for (qsizetype i = fileName.size() + 1; i < name.size(); ++i)
    if (name[i].unicode() > 0x7F || !name[i].isLetterOrNumber()) return false;
  return true;
}

// Creates a new temporary file beside `target` for writing; -1 with errno set when none can be made.
int createTemporary(const QByteArray& target, QByteArray& name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + '.';
    // From the system's source, not Qt's global generator: a process forked from another would repeat its names.
    for (int i = 0; i < 6; ++i) name += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)];
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

// Why a save could not be written, in Turkish: the cause, the file and what the system said.
QString failureReason(int err, const QString& shownPath) {
  QString cause;
  switch (err) {
    case EACCES:
    case EPERM:
      cause = QStringLiteral("Skor dosyasının klasörüne yazma izni yok");
      break;
    case ENOSPC:
    case EDQUOT:
      cause = QStringLiteral("Diskte yer kalmadı");
      break;
    case EROFS:
      cause = QStringLiteral("Skor dosyasının klasörü salt okunur");
      break;
    case EISDIR:
      // Found before the system was asked: the system has nothing to add.
      return QStringLiteral("Skor dosyasının yerinde bir klasör var: %1").arg(shownPath);
    case ENOENT:
    case ENOTDIR:
      cause = QStringLiteral("Skor dosyasının klasörü bulunamadı");
      break;
    default:
      cause = QStringLiteral("Skor dosyası yazılamadı");
      break;
  }
  return QStringLiteral("%1: %2 (%3)").arg(cause, shownPath, QString::fromLocal8Bit(std::strerror(err)));
}

// After the rename the new directory entry is only durable once the folder itself is flushed.
void syncFolder(const QString& path) {
  const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

QString decodeWindows1254(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QChar(charOf1254(static_cast<unsigned char>(bytes[i])));
  return text;
}

QByteArray encodeWindows1254(QStringView text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    const int b = byteOf1254(c);
    bytes.append(b < 0 ? '?' : char(b));
  }
  return bytes;
}

std::vector<Record> parseScoreFile(QByteArrayView bytes) {
  std::vector<Record> records;
  if (bytes.isEmpty()) return records;
  FieldReader reader(bytes);
  do {
    Record r;
    const QByteArrayView name = reader.readField();
    r.name = decodeWindows1254(name.first(std::min(name.size(), kMaxNameLength)));
    r.score = parseScore(reader.readField());
    records.push_back(std::move(r));
  } while (!reader.atEnd() && records.size() < std::size_t(kSonSira));
  return records;
}

QByteArray readScoreBytes(const QString& path) {
  // Opened without waiting (a pipe in the file's place would block) and checked after opening, so that whatever
  // the path names by then is what is read.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  QByteArray bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.resize(kMaxScoreFileBytes);
    qsizetype got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    bytes.truncate(got);
  }
  ::close(fd);
  return bytes;
}

void storeRecords(SkorTablosu& table, QByteArrayView bytes) {
  int sira = kIlkSira;
  for (Record& r : parseScoreFile(bytes)) {
    table.ad[sira] = std::move(r.name);
    table.skor[sira] = r.score;
    ++sira;
  }
}

void skorlariOku(SkorTablosu& table, const QString& path) { storeRecords(table, readScoreBytes(path)); }

Merged mergeScore(const SkorTablosu& before, QByteArrayView bytes, const QString& name, int16_t skor) {
  Merged m{before, 0};
  storeRecords(m.table, bytes);
  m.rank = rankFor(m.table, skor);
  if (m.rank == 0) return m;
  makeRoom(m.table, m.rank, skor);
  m.table.ad[m.rank] = sanitizeName(name);
  return m;
}

QByteArray formatScoreFile(const SkorTablosu& table) {
  QByteArray bytes;
  for (int sira = kIlkSira; sira <= kSonSira; ++sira) {
    bytes += '"';
    bytes += encodeWindows1254(sanitizeName(table.ad[sira]));
    bytes += "\",";
    if (table.skor[sira]) bytes += QByteArray::number(*table.skor[sira]);
    bytes += "\r\n";
  }
  return bytes;
}

int removeOldTemporaries(const QString& path, const QDateTime& now) {
  const QFileInfo file(path);
  const QDir folder = file.absoluteDir();
  int removed = 0;
  for (const QFileInfo& t : folder.entryInfoList({file.fileName() + QStringLiteral(".??????")},
                                                 QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
    if (!isTemporaryName(t.fileName(), file.fileName()) || t.isSymLink() || !t.isFile()) continue;
    if (t.lastModified().secsTo(now) < kOldTemporary.count()) continue;  // maybe another copy's save under way
    if (QFile::remove(t.absoluteFilePath())) ++removed;
  }
  return removed;
}

bool writeScoreFile(const SkorTablosu& table, const QString& path, QString* error) {
  const QByteArray bytes = formatScoreFile(table);
  const QString shownPath = QDir::toNativeSeparators(path);
  const auto fail = [&](int err) {
    if (error) *error = failureReason(err, shownPath);
    return false;
  };
  const QByteArray target = QFile::encodeName(path);
  struct stat old {};
  const bool hadFile = ::lstat(target.constData(), &old) == 0;
  if (hadFile && S_ISDIR(old.st_mode)) return fail(EISDIR);
  removeOldTemporaries(path, QDateTime::currentDateTime());

  QByteArray temporary;
  const int fd = createTemporary(target, temporary);
  if (fd < 0) return fail(errno);
  // The new file keeps the old one's permissions (a score file made readable for every pupil stays so); a link is
  // replaced by a file of the default permissions.
  if (hadFile && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  int err = writeAll(fd, bytes) ? 0 : errno;
  // The data reaches the disk before the rename: a crash right after it leaves the new file whole, never empty.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temporary.constData(), target.constData()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.constData());
    return fail(err);
  }
  syncFolder(path);
  return true;
}

}  // namespace scores
