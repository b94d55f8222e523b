// Java's StrictMath, whose results are defined to be fdlibm's bit for bit, as
// the reference of the tests and the campaign (strict_math.h is its client).
//
// Usage: java StrictMathOracle FUNCTION   (exp log pow sin cos atan)
// Binary protocol on stdin/stdout, little-endian: a block is a 32-bit count n
// followed by n argument bit patterns (2n for pow, x then y for each pair);
// the answer is n result bit patterns.  A count of 0 or end of input ends it.
import java.io.BufferedInputStream;
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

public final class StrictMathOracle {
  public static void main(String[] args) throws Exception {
    if (args.length != 1) {
      System.err.println("usage: StrictMathOracle FUNCTION");
      System.exit(2);
    }
    final String fn = args[0];
    final int arity = fn.equals("pow") ? 2 : 1;
    if (!(fn.equals("exp") || fn.equals("log") || fn.equals("pow") || fn.equals("sin")
          || fn.equals("cos") || fn.equals("atan"))) {
      System.err.println("StrictMathOracle: unknown function " + fn);
      System.exit(2);
    }
    DataInputStream in = new DataInputStream(new BufferedInputStream(System.in, 1 << 20));
    FileOutputStream out = new FileOutputStream(FileDescriptor.out);
    byte[] head = new byte[4];
    byte[] inBuf = new byte[0];
    byte[] outBuf = new byte[0];
    while (true) {
      try {
        in.readFully(head);
      } catch (EOFException e) {
        break;
      }
      int n = ByteBuffer.wrap(head).order(ByteOrder.LITTLE_ENDIAN).getInt();
      if (n <= 0) break;
      if (inBuf.length < n * 8 * arity) inBuf = new byte[n * 8 * arity];
      if (outBuf.length < n * 8) outBuf = new byte[n * 8];
      in.readFully(inBuf, 0, n * 8 * arity);
      ByteBuffer src = ByteBuffer.wrap(inBuf, 0, n * 8 * arity).order(ByteOrder.LITTLE_ENDIAN);
      ByteBuffer dst = ByteBuffer.wrap(outBuf, 0, n * 8).order(ByteOrder.LITTLE_ENDIAN);
      switch (fn) {
        case "exp": for (int i = 0; i < n; i++) dst.putLong(bits(StrictMath.exp(arg(src)))); break;
        case "log": for (int i = 0; i < n; i++) dst.putLong(bits(StrictMath.log(arg(src)))); break;
        case "sin": for (int i = 0; i < n; i++) dst.putLong(bits(StrictMath.sin(arg(src)))); break;
        case "cos": for (int i = 0; i < n; i++) dst.putLong(bits(StrictMath.cos(arg(src)))); break;
        case "atan": for (int i = 0; i < n; i++) dst.putLong(bits(StrictMath.atan(arg(src)))); break;
        default:
          for (int i = 0; i < n; i++) {
            double x = arg(src);
            double y = arg(src);
            dst.putLong(bits(StrictMath.pow(x, y)));
          }
      }
      out.write(outBuf, 0, n * 8);
      out.flush();
    }
  }

  private static double arg(ByteBuffer b) { return Double.longBitsToDouble(b.getLong()); }

  // raw bits: a NaN result keeps whatever pattern the JVM produced
  private static long bits(double r) { return Double.doubleToRawLongBits(r); }
}
