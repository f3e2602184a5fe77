// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

// The checksums and hashes the program computes, in the order the window lists them.
enum class ChecksumAlgorithm : quint8 {
    Crc32,
    Crc32c,
    Adler32,
    Md5,
    Sha1,
    Sha224,
    Sha256,
    Sha384,
    Sha512,
    Sha3_256,
    Sha3_512,
    Blake2b512,
    Blake2s256,
    Sum8,
    Sum16,
    Sum32,
    Count
};

// One running computation: bytes go in in order, the value comes out once at the end.
class ChecksumHasher
{
public:
    virtual ~ChecksumHasher() = default;
    virtual void add(const uchar *bytes, qsizetype count) = 0;
    // The value as bytes, most significant first for the CRCs and the sums (so that their
    // hex reads as the number does); called once.
    virtual QByteArray result() = 0;

    // A value that can be computed in parts and joined (the CRCs, Adler-32, the sums):
    // the parts of a run are computed on several threads at once, each part from scratch
    // by partOf (which leaves this as it was, so that threads may call it together), and
    // joined in the order of the bytes by addPart.
    virtual bool computesInParts() const { return false; }
    virtual quint64 partOf(const uchar *bytes, qsizetype count) const
    {
        Q_UNUSED(bytes) Q_UNUSED(count)
        return 0;
    }
    virtual void addPart(quint64 part, qsizetype count) { Q_UNUSED(part) Q_UNUSED(count) }
};

namespace Checksums {

QList<ChecksumAlgorithm> all();
// The name shown beside the value ("SHA-256").
QString displayName(ChecksumAlgorithm algorithm);
// The word a settings file keeps for the choice ("sha256").
QString key(ChecksumAlgorithm algorithm);
// The tag of a checksum line in the BSD form ("SHA256 (name) = ..."): the coreutils
// tools' own tag where they compute the algorithm, so that they check the line.
QString fileTag(ChecksumAlgorithm algorithm);
// Bytes of the value.
int resultLength(ChecksumAlgorithm algorithm);
// A new computation; null only when the crypto library lacks the algorithm.
std::unique_ptr<ChecksumHasher> makeHasher(ChecksumAlgorithm algorithm);

} // namespace Checksums
