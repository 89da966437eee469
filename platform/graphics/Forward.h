/*
 * Declares the graphics types by name, for headers that need only pointers or references to them.
 */
#pragma once

namespace graphics {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct AffineTransform;
struct Color;
struct Shadow;
class Path;
struct Font;
struct ParagraphStyle;
struct TextAttributes;
class AttributedString;
struct Bitmap;
class Image;
class ImageError;
class GraphicsContext;
class RecordingContext;
class CairoContext;

} // namespace graphics
