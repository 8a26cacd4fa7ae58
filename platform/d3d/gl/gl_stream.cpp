#include "platform/d3d/gl/gl_stream.h"

namespace d3d9 {

void GlStream::create(size_t initialCapacity, size_t workingCapacity)
{
    glGenBuffers(1, &name_);
    capacity_ = initialCapacity;
    workingCapacity_ = workingCapacity;
    orphan();
}

void GlStream::release()
{
    glDeleteBuffers(1, &name_);
    name_ = 0;
}

void GlStream::orphan()
{
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    cursor_ = 0;
}

size_t GlStream::write(const void* data, size_t bytes, size_t alignment)
{
    size_t offset = (cursor_ + alignment - 1) / alignment * alignment;
    if (offset + bytes > capacity_) {
        if (capacity_ < workingCapacity_) capacity_ *= 2;
        while (bytes > capacity_) capacity_ *= 2;
        orphan();
        offset = 0;
    } else {
        glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    }
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    cursor_ = offset + bytes;
    return offset;
}

}  // namespace d3d9
