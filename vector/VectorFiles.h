// The vector files of a wheel, each written from the one shape list at true
// size: SVG 1.1, PDF (through cairo), DXF R12 and Gerber X2.
#pragma once

#include <string>

#include "vector/WheelShapes.h"

namespace tarvex {

enum class VectorFormat { Svg, Pdf, Dxf, Gerber };
enum class PaperSize { Fit, A4, Letter };

// The format an output name asks for by its extension (.svg, .pdf, .dxf,
// .gbr in any case); false for any other name.
[[nodiscard]] bool VectorFormatFromPath(const std::string& path, VectorFormat& format);
// "SVG", "PDF", "DXF", "Gerber".
[[nodiscard]] const char* VectorFormatName(VectorFormat format);
// ".svg", ".pdf", ".dxf", ".gbr".
[[nodiscard]] const char* VectorFormatExtension(VectorFormat format);

// The paper's width and height in mm (0 x 0 for Fit: the page is the
// wheel's square).
void PaperSizeMm(PaperSize paper, double& width, double& height);

// The file's contents. False with `reason` when the wheel cannot be put into
// the format: a PDF wheel larger than its paper, a Gerber wheel beyond the
// coordinate format's 9999 mm, or cairo failing.
[[nodiscard]] bool MakeVectorFile(const WheelShapes& shapes, VectorFormat format, PaperSize paper,
                                  std::string& contents, std::string* reason);

[[nodiscard]] std::string MakeSvg(const WheelShapes& shapes);
[[nodiscard]] std::string MakeDxf(const WheelShapes& shapes);
[[nodiscard]] bool MakeGerber(const WheelShapes& shapes, std::string& out, std::string* reason);
[[nodiscard]] bool MakePdf(const WheelShapes& shapes, PaperSize paper, std::string& out,
                           std::string* reason);

// Makes the file and writes it through the one file writer.
[[nodiscard]] bool WriteVectorFile(const std::string& path, const WheelShapes& shapes,
                                   VectorFormat format, PaperSize paper, std::string* reason);

}  // namespace tarvex
