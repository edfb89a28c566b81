#pragma once
// Views inside an outline table say whether they stay in front of the table's pinned header
// band (section headers do) or scroll beneath it (cells do).
class OutlineSubview {
public:
    virtual ~OutlineSubview() = default;
    virtual bool shouldFloatAboveOutlineHeaderView() = 0;
};
