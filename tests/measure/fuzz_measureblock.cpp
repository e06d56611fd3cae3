// Fuzz entry of the measurement-block reader: any bytes as a tag value and
// as a bare block. Whatever is read must survive writing and reading again.
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdlib>

#include "measure/kvmeasureio.h"
#include "measure/kvshape.h"
#include "tests/support/fuzzapplication.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvtest::ensureFuzzApplication("fuzz_measureblock");
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    double res = 0;
    QList<KvShape*> shapes;
    KvMeasureIo::parseTagValue(bytes, &res, &shapes);

    // What was read writes a block that reads back to as many shapes.
    const QByteArray again = KvMeasureIo::buildTagValue(shapes, res);
    QList<KvShape*> second;
    double res2 = -1;
    if (!KvMeasureIo::parseTagValue(again, &res2, &second) || second.size() != shapes.size() || res2 != res)
        std::abort();
    for (KvShape* s : shapes) {
        s->boundingRect();
        s->labelRect();
        s->hitTest(QPointF(1, 1));
    }
    qDeleteAll(shapes);
    qDeleteAll(second);

    QList<KvShape*> bare;
    KvMeasureIo::parseBlock(bytes, &res, &bare);
    qDeleteAll(bare);
    return 0;
}
