#pragma once
// Reads a control record's attributes by attribute number, with the layout
// schema's defaults for places the record lacks.

#include "kit/format/layout_record.h"
#include "kit/format/layout_schema.h"

namespace bz::kit::detail {

class RecordReader {
 public:
  RecordReader(const LayoutRecord& record, const KindInfo& kind) : record_(record), kind_(kind) {}

  const LayoutRecord& record() const { return record_; }
  int32_t Number(int32_t attribute) const {
    const size_t at = control_property::OfAttribute(attribute);
    return record_.Number(at, DefaultNumber(kind_, at));
  }
  Text TextOf(int32_t attribute) const { return record_.TextAt(control_property::OfAttribute(attribute)); }
  ByteBuffer Bytes(int32_t attribute) const { return record_.BytesAt(control_property::OfAttribute(attribute)); }

 private:
  const LayoutRecord& record_;
  const KindInfo& kind_;
};

}  // namespace bz::kit::detail
