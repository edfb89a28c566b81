#pragma once
// What the task model needs of a store's document configuration: how notes treat white space,
// once for documents written plainly and once for compressed ones.
class TQXMLWhitespaceBehavior;

class TQMDataStoreConfiguration {
public:
    virtual ~TQMDataStoreConfiguration() = default;

    virtual TQXMLWhitespaceBehavior* whitespaceBehavior() = 0;
    virtual TQXMLWhitespaceBehavior* compressedWhitespaceBehavior() = 0;
};
