/*
 * Hands out a view straight into a resource's own bytes, without copying, so packed resources are
 * refused.
 */
#include "frame/resourcebytes.h"

#include <QResource>

QByteArrayView UnpackedResource(const QString &path)
{
    const QResource resource(path);
    if (path.isEmpty() || !resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return QByteArrayView(reinterpret_cast<const char *>(resource.data()), resource.size());
}
