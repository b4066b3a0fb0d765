/*
 * Reads a numbered resource whole from Qt's resource system: number 7 is looked up as :/rcdata/7.
 */
#include "kit/program_resources.h"

#include <QFile>

namespace bz::kit {

ByteBuffer LoadResourceData(int32_t number) {
  QFile resource(QStringLiteral(":/rcdata/%1").arg(number));
  if (!resource.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = resource.readAll();
  return ByteBuffer(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace bz::kit
